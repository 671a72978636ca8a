/*
 * Ties an architecture's name to its manifest path and PE machine value, and reads that value from
 * a file's header. PeMachineFor and ReadPeMachine return the same kind of number, so the two can
 * be compared directly.
 */
#include "online/update_architecture.h"

#include <cstdio>
#include <stdexcept>

#include "online/signature_check.h"

namespace fetchora::online {

namespace {

constexpr std::uint16_t kMachineX64 = 0x8664;
constexpr std::uint16_t kMachineX86 = 0x14c;

// Does not check `at`; the caller tests the size first. The unsigned 32-bit result keeps a shift
// by 24 out of the sign bit.
std::uint32_t ByteAt(std::string_view b, std::size_t at) {
  return static_cast<unsigned char>(b[at]);
}

}  // namespace

std::string ManifestPathFor(const std::string& architecture) {
  if (architecture == kArchitectureX64) return kManifestPath;
  if (architecture == kArchitectureX86) return kX86ManifestPath;
  throw std::invalid_argument("unknown architecture \"" + architecture + "\"");
}

std::uint16_t PeMachineFor(const std::string& architecture) {
  if (architecture == kArchitectureX64) return kMachineX64;
  if (architecture == kArchitectureX86) return kMachineX86;
  throw std::invalid_argument("unknown architecture \"" + architecture + "\"");
}

std::uint16_t ReadPeMachine(std::string_view file) {
  if (file.size() < 64 || file[0] != 'M' || file[1] != 'Z') throw SignatureError("not a program file");
  const std::size_t pe =
      ByteAt(file, 0x3C) | ByteAt(file, 0x3D) << 8 | ByteAt(file, 0x3E) << 16 | ByteAt(file, 0x3F) << 24;
  // Six bytes must remain: the 4-byte signature and the 2-byte machine field read below.
  if (pe > file.size() || file.size() - pe < 6 || file.substr(pe, 4) != std::string_view("PE\0\0", 4))
    throw SignatureError("not a program file");
  // Little-endian: the bytes 64 86 give 0x8664.
  return static_cast<std::uint16_t>(ByteAt(file, pe + 4) | ByteAt(file, pe + 5) << 8);
}

std::string MachineName(std::uint16_t machine) {
  if (machine == kMachineX64) return kArchitectureX64;
  if (machine == kMachineX86) return kArchitectureX86;
  char text[24];
  std::snprintf(text, sizeof text, "machine 0x%x", machine);
  return text;
}

}  // namespace fetchora::online
