// A second copy of the smoke program plays another program's window whose
// client object is served across processes (WM_GETOBJECT answered with
// LresultFromObject), the way a chat client serves its accessibility tree.
#pragma once

namespace fetchora::win32::smoke {

constexpr const char* kAccServerArg = "--acc-server";
constexpr const char* kAccServerClass = "FetchoraSmokeAccServer";

// Shows the server window and serves it until it is closed; exit code.
int runAccServer();

}  // namespace fetchora::win32::smoke
