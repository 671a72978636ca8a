// The architecture of a Windows build (64-bit x64 or 32-bit x86) and the
// update files that fit it: a copy updates only to files built for its own
// architecture, read from a manifest of its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fetchora::online {

inline constexpr const char* kArchitectureX64 = "x64";
inline constexpr const char* kArchitectureX86 = "x86";

// The manifests on the web server: x64 copies read the one every earlier
// release read; x86 copies read theirs in a folder beside it.
inline constexpr const char* kManifestPath = "/static/Fetchora/update/update.ini";
inline constexpr const char* kX86ManifestPath = "/static/Fetchora/update/x86/update.ini";

// The manifest path for `architecture`; throws std::invalid_argument for a
// name other than "x64" and "x86".
std::string ManifestPathFor(const std::string& architecture);

// The machine field of the PE header that files of `architecture` carry
// (0x8664, 0x14c); throws std::invalid_argument like ManifestPathFor.
std::uint16_t PeMachineFor(const std::string& architecture);

// The machine field of a PE file's header; throws SignatureError when the
// bytes are no PE file.
std::uint16_t ReadPeMachine(std::string_view file);

// "x64", "x86", or "machine 0x1c4" for another machine field.
std::string MachineName(std::uint16_t machine);

}  // namespace fetchora::online
