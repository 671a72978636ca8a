/*
 * Turns the raw bytes of a manifest into path and address pairs. The bytes are first brought to
 * UTF-8 according to their byte-order mark, then cut into lines, and the parser walks these with
 * one flag that tells whether it is inside the wanted section. Nothing is checked here beyond the
 * form of a line; paths are judged later, when the files are staged.
 */
#include "online/update_manifest.h"

#include "core/text.h"
#include "platform/system.h"

namespace fetchora::online {

namespace {

constexpr const char* kFilesSection = "files";

// Joins two bytes to one unit, so little-endian 41 00 gives U+0041. An odd last byte is dropped.
std::string Utf16LeToUtf8(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    units.push_back(static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a));
  }
  return core::Utf16ToUtf8(units);
}

std::string ManifestText(const std::string& bytes, platform::ISystem& system) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return bytes.substr(3);
  if (bytes.starts_with("\xFF\xFE")) return Utf16LeToUtf8(std::string_view(bytes).substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return Utf16LeToUtf8(std::string_view(bytes).substr(2), true);
  return system.ansiToUtf8(bytes);
}

// CR, LF and CR LF each end one line: "a\r\nb" gives two lines, while "a\n\nb" gives three, the
// middle one empty.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find_first_of("\r\n", begin);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
    if (end < text.size() && text[end] == '\r' && begin < text.size() && text[begin] == '\n') ++begin;
  }
  return lines;
}

}  // namespace

std::vector<ManifestEntry> ParseUpdateManifest(const std::string& bytes, platform::ISystem& system) {
  std::vector<ManifestEntry> entries;
  bool inFiles = false;
  for (const std::string& raw : Lines(ManifestText(bytes, system))) {
    const std::string line = core::Trim(raw);
    if (line.empty() || line.front() == ';') continue;
    // A single character cannot be both brackets, so the line has at least two here and size() - 2
    // cannot wrap around.
    if (line.front() == '[' && line.back() == ']') {
      inFiles = core::SameText(core::Trim(line.substr(1, line.size() - 2)), kFilesSection);
      continue;
    }
    if (!inFiles) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) {
      // The malformed line is kept as an empty entry instead of being skipped, because StageFiles
      // refuses an empty path and with it the whole update.
      entries.push_back({});
      continue;
    }
    entries.push_back({core::Trim(line.substr(0, eq)), core::Trim(line.substr(eq + 1))});
  }
  return entries;
}

}  // namespace fetchora::online
