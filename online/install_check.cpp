/*
 * Compares the hook library beside the program with the program itself and puts a mismatch into
 * words. LibraryMismatch() narrows down in steps: a readable file, a program file, a version
 * resource, then the name and the version. The first step that settles the matter returns.
 */
#include "online/install_check.h"

#include "core/program_files.h"
#include "core/text.h"
#include "online/signature_check.h"
#include "online/version.h"
#include "platform/file_system.h"

namespace fetchora::online {

FileVersion OwnFileVersion() {
  return ParseFileVersion(kVersionText);
}

std::string LibraryMismatch(platform::IFileSystem& files, const std::string& folder,
                            const FileVersion& version) {
  const std::string path = folder + core::kHookLibraryName;
  std::string bytes;
  try {
    if (!files.fileExists(path)) return {};
    bytes = files.readFile(path);
  } catch (const std::exception& e) {
    return std::string(core::kHookLibraryName) + " cannot be read: " + e.what();
  }
  // No program file at all: the system does not load it either, and the
  // program goes on without it.
  if (bytes.size() < 64 || !bytes.starts_with("MZ")) return {};
  PeVersionInfo info;
  try {
    info = ReadPeVersionInfo(bytes);
  } catch (const NoVersionResource&) {
    return {};
  } catch (const SignatureError& e) {
    return std::string(core::kHookLibraryName) + ": " + e.what();
  }
  // The name goes first, so a file built under another name is reported as a copy even when its
  // version differs too. The version must be equal: a newer library is reported like an older one.
  if (!core::SameText(info.originalFilename, core::kHookLibraryName))
    return std::string(core::kHookLibraryName) + " is a copy of \"" + info.originalFilename + "\"";
  if (info.fileVersion != version)
    return std::string(core::kHookLibraryName) + " is version " + info.fileVersion.text() + ", the program " +
           version.text();
  return {};
}

}  // namespace fetchora::online
