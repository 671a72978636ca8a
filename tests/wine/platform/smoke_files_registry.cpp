/*
 * Exercises the file and registry services with real data under TEMP and HKEY_CURRENT_USER. Each
 * check builds on the state left by the one before: a file is written, moved and deleted, and a
 * key is missing, then created, then emptied of one value. Both groups remove what they made at
 * the end. Non-ASCII names run through both, to test the conversion between UTF-8 and the system's
 * wide strings.
 */
#include <windows.h>

#include <algorithm>

#include "smoke_groups.h"

namespace fetchora::win32::smoke {

namespace {

bool listed(const std::vector<platform::DirEntry>& entries, const std::string& name) {
  return std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.name == name; });
}

}  // namespace

void checkFiles(Win32Platform& os, Checks& c) {
  auto& fs = os.files();
  const auto temp = os.system().environment("TEMP");
  c.expect("files: TEMP is set", temp.has_value());
  if (!temp) return;
  // The process id keeps the folders of two runs at the same time apart.
  const std::string root = *temp + "\\fetchora-smoke-" + std::to_string(os.system().currentProcessId());
  // The trailing backslash is deliberate input: the path must still work for creating the folders
  // and for finding the last one.
  const std::string deep = root + "\\收到\\b\\";
  c.expect("files: forceDirectories makes every level",
           fs.forceDirectories(deep) && fs.directoryExists(deep));

  const std::string file = root + "\\收到\\测试.txt";
  // The explicit length keeps the zero byte: 6 for the line and its break, 1 zero, 6 letters and 1
  // byte 0xff make 14. Without it the string would stop after 6.
  const std::string bytes = std::string("line\r\n\0binary\xff", 14);
  fs.writeFile(file, bytes);
  c.expect("files: write and read back", fs.readFile(file) == bytes);
  c.expect("files: size", fs.fileSize(file) == bytes.size());
  c.expect("files: listed with its UTF-8 name", listed(fs.listDirectory(root + "\\收到"), "测试.txt"));
  const std::string moved = root + "\\收到\\b\\移动.txt";
  c.expect("files: move with flags", fs.moveFile(file, moved, platform::movefile::kReplaceExisting));
  // The old name must be gone too, which rules out a copy, and the read below relies on it being
  // missing.
  c.expect("files: moved file exists, old one not", fs.fileExists(moved) && !fs.exists(file));
  try {
    fs.readFile(file);
    c.expect("files: reading a missing file throws", false);
  } catch (const platform::FileError& e) {
    c.expect("files: reading a missing file throws FileError 2", e.code == platform::err::kFileNotFound);
  }
  try {
    fs.listDirectory(root + "\\missing");
    c.expect("files: listing a missing folder throws", false);
  } catch (const platform::FileError&) {
    c.expect("files: listing a missing folder throws", true);
  }
  c.expect("files: a folder has no file size", !fs.fileSize(root).has_value());
  c.expect("files: delete", fs.deleteFile(moved));
  // A folder must be empty to be removed, so the file goes first and then the folders from the
  // innermost out; && stops at the first failure.
  const bool removed = fs.removeDirectory(root + "\\收到\\b") && fs.removeDirectory(root + "\\收到") &&
                       fs.removeDirectory(root);
  c.expect("files: remove folders", removed && !fs.exists(root));
}

void checkRegistry(Win32Platform& os, Checks& c) {
  using platform::Hive;
  auto& reg = os.registry();
  const std::string key = "\\Software\\FetchoraSmoke";
  // Without the createKey argument a missing key must stay missing, which the next check confirms.
  c.expect("registry: write into a missing key fails", !reg.writeString(Hive::CurrentUser, key, "a", "x"));
  c.expect("registry: key still missing", !reg.keyExists(Hive::CurrentUser, key));
  c.expect("registry: write with createKey",
           reg.writeString(Hive::CurrentUser, key, "名字", "值 value", true));
  c.expect("registry: read back text", reg.readString(Hive::CurrentUser, key, "名字") == "值 value");
  c.expect("registry: write dword", reg.writeDword(Hive::CurrentUser, key, "HideFileExt", 7));
  c.expect("registry: read back dword", reg.readDword(Hive::CurrentUser, key, "HideFileExt") == 7u);
  // A value of another type gives no result instead of a converted number.
  c.expect("registry: text is not a dword", !reg.readDword(Hive::CurrentUser, key, "名字").has_value());
  c.expect("registry: value exists", reg.valueExists(Hive::CurrentUser, key, "HideFileExt"));
  c.expect("registry: delete value", reg.deleteValue(Hive::CurrentUser, key, "HideFileExt"));
  c.expect("registry: deleted value is gone", !reg.valueExists(Hive::CurrentUser, key, "HideFileExt"));
  // Removes the key with its remaining text value, because the first check of the next run needs
  // it missing.
  RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\FetchoraSmoke");
}

}  // namespace fetchora::win32::smoke
