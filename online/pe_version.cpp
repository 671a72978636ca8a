/*
 * Reads the file version and original name from a PE file's bytes, and converts versions to and
 * from text. VersionResource descends the resource tree, using Sections to turn image addresses
 * into file bytes; ReadBlock then parses the nested blocks it finds, and FindOriginalFilename
 * walks them. Offsets come from the file itself, so reads go through the bounds-checked U16 and
 * U32. Damage ends in SignatureError, an absent resource in its subclass NoVersionResource.
 */
#include "online/pe_version.h"

#include <charconv>
#include <cstdio>
#include <stdexcept>

#include "core/text.h"
#include "online/signature_check.h"

namespace fetchora::online {

namespace {

constexpr std::uint32_t kResourceDirectory = 2;
constexpr std::uint32_t kRtVersion = 16;
constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
// Bounds the recursion in a damaged file. The name normally lies among the children visited at
// depth 2 (root, StringFileInfo, string table), so the limit leaves room.
constexpr int kMaxBlockDepth = 4;

[[noreturn]] void Unreadable(const char* why) {
  throw SignatureError(std::string("the version resource is unreadable: ") + why);
}

std::uint32_t U32(std::string_view b, std::size_t at) {
  // Subtracting after the first test cannot wrap, as `at + 4` could for a huge `at`.
  if (at > b.size() || b.size() - at < 4) Unreadable("cut short");
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t U16(std::string_view b, std::size_t at) {
  if (at > b.size() || b.size() - at < 2) Unreadable("cut short");
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1])
                                                                            << 8);
}

// Rounds up to a multiple of four: 6 gives 8, and 8 stays 8.
std::size_t Align4(std::size_t at) {
  return (at + 3) & ~std::size_t{3};
}

// Where the bytes of an image address lie in the file.
class Sections {
 public:
  // Keeps only a view, so the file's bytes must outlive this object.
  explicit Sections(std::string_view file) : file_(file) {
    if (file.size() < 64 || file[0] != 'M' || file[1] != 'Z') throw SignatureError("not a program file");
    pe_ = U32(file, 0x3C);
    if (pe_ > file.size() || file.substr(pe_, 4) != std::string_view("PE\0\0", 4))
      throw SignatureError("not a program file");
    count_ = U16(file, pe_ + 6);
    optionalHeader_ = pe_ + 24;
    // The section table follows the optional header directly, so `table_` also marks that header's
    // end.
    table_ = optionalHeader_ + U16(file, pe_ + 20);
  }

  // The resource directory's image address and size.
  std::pair<std::uint32_t, std::uint32_t> resourceDirectory() const {
    const std::uint16_t magic = U16(file_, optionalHeader_);
    if (magic != 0x10b && magic != 0x20b) throw SignatureError("unknown program file format");
    const bool plus = magic == 0x20b;
    const std::uint32_t directories = U32(file_, optionalHeader_ + (plus ? 108 : 92));
    if (directories <= kResourceDirectory) throw NoVersionResource();
    const std::size_t entry = optionalHeader_ + (plus ? 112 : 96) + kResourceDirectory * 8;
    // An entry reaching past the optional header would be read from the section table.
    if (entry + 8 > table_) throw NoVersionResource();
    return {U32(file_, entry), U32(file_, entry + 4)};
  }

  // The file bytes from image address `rva`, `size` of them.
  std::string_view at(std::uint32_t rva, std::uint32_t size) const {
    for (std::uint32_t i = 0; i < count_; ++i) {
      // Section headers are 40 bytes each. With a virtual address of 0x3000 and a raw offset of
      // 0x1800, address 0x3010 lies at 0x1810 in the file.
      const std::size_t s = table_ + i * 40;
      const std::uint32_t virtualAddress = U32(file_, s + 12);
      const std::uint32_t rawSize = U32(file_, s + 16);
      const std::uint32_t rawOffset = U32(file_, s + 20);
      // Measured against the raw size, because the part of a section that exists only in memory
      // has no bytes in the file.
      if (rva < virtualAddress || rva - virtualAddress >= rawSize) continue;
      // Summed in 64 bits so that a large raw offset cannot wrap past the check below.
      const std::uint64_t begin = std::uint64_t{rawOffset} + (rva - virtualAddress);
      if (size > rawSize - (rva - virtualAddress) || begin + size > file_.size())
        Unreadable("outside its section");
      return file_.substr(static_cast<std::size_t>(begin), size);
    }
    Unreadable("outside every section");
  }

 private:
  std::string_view file_;
  std::size_t pe_ = 0, optionalHeader_ = 0, table_ = 0;
  std::uint32_t count_ = 0;
};

// The first entry of a resource directory level whose id is `id` (any id
// when `id` is 0); its offset field.
std::uint32_t DirectoryEntry(std::string_view rsrc, std::uint32_t directory, std::uint32_t id) {
  // A directory is a 16-byte header, with its two entry counts at 12 and 14, followed by 8-byte
  // entries. The high bit of an entry's first field marks a string name, which can match only when
  // `id` is 0.
  const std::uint32_t named = U16(rsrc, directory + 12);
  const std::uint32_t ids = U16(rsrc, directory + 14);
  for (std::uint32_t i = 0; i < named + ids; ++i) {
    const std::size_t entry = directory + 16 + std::size_t{i} * 8;
    const std::uint32_t name = U32(rsrc, entry);
    if (id == 0 || (!(name & 0x80000000u) && name == id)) return U32(rsrc, entry + 4);
  }
  throw NoVersionResource();
}

// The bytes of the first version resource.
std::string_view VersionResource(std::string_view file) {
  const Sections sections(file);
  const auto [rva, size] = sections.resourceDirectory();
  if (rva == 0 || size < 16) throw NoVersionResource();
  const std::string_view rsrc = sections.at(rva, size);
  std::uint32_t offset = DirectoryEntry(rsrc, 0, kRtVersion);
  // The tree has three levels: type, name and language. Below the type the first entry is taken. A
  // set high bit means the offset leads to another directory, counted from the start of `rsrc`;
  // after the last level it must be clear.
  for (int level = 0; level < 2; ++level) {
    if (!(offset & 0x80000000u)) Unreadable("the resource tree is damaged");
    offset = DirectoryEntry(rsrc, offset & 0x7FFFFFFFu, 0);
  }
  if (offset & 0x80000000u) Unreadable("the resource tree is damaged");
  // The data entry holds an image address, not an offset into `rsrc`, so it goes through the
  // sections again.
  return sections.at(U32(rsrc, offset), U32(rsrc, offset + 4));
}

// One block of the version resource: its key, value and children.
struct Block {
  std::u16string key;
  // Positions count from the start of the whole resource, not of the block.
  std::size_t valueAt = 0, valueBytes = 0, childrenAt = 0, end = 0;
  bool text = false;
};

Block ReadBlock(std::string_view b, std::size_t at, std::size_t limit) {
  Block block;
  const std::size_t length = U16(b, at);
  // The minimum of 6, the size of the fixed fields, also guarantees that a walk over sibling
  // blocks moves forward.
  if (length < 6 || at + length > limit) Unreadable("a block overruns its parent");
  block.end = at + length;
  const std::size_t valueLength = U16(b, at + 2);
  block.text = U16(b, at + 4) == 1;
  std::size_t p = at + 6;
  for (;; p += 2) {
    if (p + 2 > block.end) Unreadable("a key is not terminated");
    const char16_t c = U16(b, p);
    if (c == 0) break;
    block.key += c;
  }
  block.valueAt = Align4(p + 2);
  // Text values are counted in UTF-16 units, so a length of 10 means 20 bytes; binary values are
  // counted in bytes.
  block.valueBytes = block.text ? valueLength * 2 : valueLength;
  // Aligning can push the position of an empty value past the block's end. That is harmless and is
  // pulled back; a value with bytes there is damage.
  if (block.valueAt + block.valueBytes > block.end) {
    if (block.valueBytes != 0) Unreadable("a value overruns its block");
    block.valueAt = block.end;
  }
  block.childrenAt = Align4(block.valueAt + block.valueBytes);
  return block;
}

std::string TextValue(std::string_view b, const Block& block) {
  std::u16string value;
  for (std::size_t p = block.valueAt; p + 2 <= block.valueAt + block.valueBytes; p += 2) {
    const char16_t c = U16(b, p);
    if (c == 0) break;
    value += c;
  }
  return core::Utf16ToUtf8(value);
}

// Looks through the children of `parent` for the string "OriginalFilename".
void FindOriginalFilename(std::string_view b, const Block& parent, int depth, PeVersionInfo& info) {
  if (depth > kMaxBlockDepth || !info.originalFilename.empty()) return;
  // Stops when fewer than 6 bytes remain, too few for a block. A block without children starts at
  // or near its end and skips the loop.
  for (std::size_t at = parent.childrenAt; at + 6 <= parent.end;) {
    const Block child = ReadBlock(b, at, parent.end);
    if (child.key == u"OriginalFilename" && child.text) {
      info.originalFilename = TextValue(b, child);
      return;
    }
    // Outer levels go on parsing later siblings after the name is found, so damage there still
    // throws.
    if (child.key != u"VarFileInfo") FindOriginalFilename(b, child, depth + 1, info);
    at = Align4(child.end);
  }
}

}  // namespace

std::string FileVersion::text() const {
  // The longest text, four times 65535 with three dots, takes 23 characters and the terminator.
  char out[32];
  if (parts[3] != 0)
    std::snprintf(out, sizeof out, "%u.%u.%u.%u", unsigned{parts[0]}, unsigned{parts[1]}, unsigned{parts[2]},
                  unsigned{parts[3]});
  else
    std::snprintf(out, sizeof out, "%u.%u.%u", unsigned{parts[0]}, unsigned{parts[1]}, unsigned{parts[2]});
  return out;
}

FileVersion ParseFileVersion(const std::string& text) {
  FileVersion v;
  const std::string t = core::Trim(text);
  std::size_t begin = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    std::size_t end = t.find('.', begin);
    if (end == std::string::npos) end = t.size();
    unsigned value = 0;
    const auto [stop, ec] = std::from_chars(t.data() + begin, t.data() + end, value);
    // `from_chars` takes no sign or blank for an unsigned value, and `stop` exposes trailing
    // characters as in "11b". An empty part, as in "1..2" or "1.2.", fails on `end == begin`.
    if (end == begin || ec != std::errc() || stop != t.data() + end || value > 0xFFFF)
      throw std::invalid_argument("not a version: \"" + text + "\"");
    v.parts[i] = static_cast<std::uint16_t>(value);
    // "15.11.20" returns in the third round, leaving the fourth number 0.
    if (end == t.size()) return v;
    begin = end + 1;
  }
  // Reached when a dot follows the fourth number.
  throw std::invalid_argument("not a version: \"" + text + "\"");
}

PeVersionInfo ReadPeVersionInfo(std::string_view file) {
  const std::string_view b = VersionResource(file);
  const Block root = ReadBlock(b, 0, b.size());
  // 52 bytes is the size of the fixed version structure, so the reads below stay inside the value.
  if (root.key != u"VS_VERSION_INFO" || root.valueBytes < 52 ||
      U32(b, root.valueAt) != kFixedFileInfoSignature)
    Unreadable("no fixed version");
  PeVersionInfo info;
  // Each word packs two numbers, the higher half first: 0x000F000B and 0x00140000 give 15.11.20.0.
  const std::uint32_t ms = U32(b, root.valueAt + 8), ls = U32(b, root.valueAt + 12);
  info.fileVersion.parts = {static_cast<std::uint16_t>(ms >> 16), static_cast<std::uint16_t>(ms & 0xFFFF),
                            static_cast<std::uint16_t>(ls >> 16), static_cast<std::uint16_t>(ls & 0xFFFF)};
  FindOriginalFilename(b, root, 0, info);
  return info;
}

}  // namespace fetchora::online
