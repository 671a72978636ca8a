// Names that come from a contact (an offered file name, a nickname) become
// one element of a Windows path. Such a name must never lead out of the
// folder it is put in, nor name a device; an ordinary name passes unchanged.
#pragma once

#include <string>
#include <string_view>

namespace fetchora::core {

// One path element made safe:
//  - the characters Windows refuses in a name (\ / : * ? " < > | and the
//    control characters) become "_", so no separator, drive or stream
//    syntax, wildcard or embedded zero survives;
//  - an element of dots and spaces only ("." or "..") gets "_" for each dot;
//  - dots and blanks at the end go, as Windows drops them ("a.txt. " is
//    "a.txt"); a name left with nothing becomes "_";
//  - a reserved device name ("CON", "nul.txt", "COM1.log", ...) gets a
//    leading "_".
// The empty text stays empty.
std::string SafePathElement(std::string_view name);

// True for a name that Windows opens as a device (CON, PRN, AUX, NUL,
// COM0-9, LPT0-9, CONIN$, CONOUT$), with any extension and letter case.
bool IsReservedDeviceName(std::string_view name);

}  // namespace fetchora::core
