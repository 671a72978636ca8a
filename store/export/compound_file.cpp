/*
 * Lays out a complete compound file in one string: header, stream sectors, one directory sector,
 * then the FAT sectors. All sizes are settled before the first byte is written, because the header
 * already names the directory and FAT positions. Sector numbers start after the header, so sector
 * n lies at byte 512 * (n + 1) and the stream starts at sector 0.
 */
#include "store/export/compound_file.h"

#include <stdexcept>
#include <vector>

#include "store/export/little_endian.h"

namespace fetchora::store {
namespace {

constexpr std::size_t kSector = 512;
constexpr std::size_t kMiniCutoff = 4096;
// The fixed header fields take 76 bytes and 109 slots of 4 bytes take 436, which together fill the
// 512-byte header exactly.
constexpr std::size_t kHeaderFatSlots = 109;
constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;

// Rounds up, so 4096 bytes take 8 sectors and 4097 take 9.
std::size_t sectorsFor(std::size_t bytes) {
  return (bytes + kSector - 1) / kSector;
}

// One 128-byte directory entry.
std::string directoryEntry(const std::string& name, std::uint8_t type, std::uint32_t child,
                           std::uint32_t start, std::uint32_t size) {
  std::string e;
  for (char c : name) PutU16(e, static_cast<std::uint8_t>(c));
  PutU16(e, 0);
  // The length counts bytes and includes the terminating zero: "Workbook" gives 18. It must be
  // taken before the name field is padded to 64.
  const auto nameBytes = static_cast<std::uint16_t>(e.size());
  e.resize(64, '\0');
  PutU16(e, nameBytes);
  PutU8(e, type);
  PutU8(e, 1);  // black
  PutU32(e, kNoStream);
  PutU32(e, kNoStream);
  PutU32(e, child);
  e.append(16, '\0');  // class id
  PutU32(e, 0);        // state bits
  e.append(16, '\0');  // creation and modification times
  PutU32(e, start);
  PutU32(e, size);
  PutU32(e, 0);  // high part of the size
  return e;
}

std::string emptyDirectoryEntry() {
  std::string e(64, '\0');
  PutU16(e, 0);
  PutU8(e, 0);
  PutU8(e, 0);
  PutU32(e, kNoStream);
  PutU32(e, kNoStream);
  PutU32(e, kNoStream);
  e.append(128 - e.size(), '\0');
  return e;
}

}  // namespace

std::string MakeCompoundFile(const std::string& name, std::string content) {
  // 31 characters plus the terminator fill the 64-byte name field; a longer name would be cut by
  // the resize in directoryEntry.
  if (name.size() > 31) throw std::invalid_argument("stream name too long");
  if (content.size() < kMiniCutoff) content.resize(kMiniCutoff, '\0');
  const std::size_t streamSectors = sectorsFor(content.size());
  const std::size_t dirSectors = 1;
  // FAT sectors must also map themselves.
  std::size_t fatSectors = 1;
  while (fatSectors * (kSector / 4) < streamSectors + dirSectors + fatSectors) ++fatSectors;
  // With 109 FAT sectors of 128 entries there is room for 13842 stream sectors, about 7 MB; more
  // would need DIFAT sectors, which are not written.
  if (fatSectors > kHeaderFatSlots) throw std::length_error("export too large for the compound file");

  const auto dirStart = static_cast<std::uint32_t>(streamSectors);
  const auto fatStart = static_cast<std::uint32_t>(streamSectors + dirSectors);

  std::string out;
  // Header.
  out += std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  out.append(16, '\0');
  PutU16(out, 0x003E);
  PutU16(out, 0x0003);
  PutU16(out, 0xFFFE);
  PutU16(out, 9);  // 512-byte sectors
  PutU16(out, 6);  // 64-byte mini sectors
  out.append(6, '\0');
  PutU32(out, 0);  // directory sectors (version 3: 0)
  PutU32(out, static_cast<std::uint32_t>(fatSectors));
  PutU32(out, dirStart);
  PutU32(out, 0);  // transaction signature
  PutU32(out, static_cast<std::uint32_t>(kMiniCutoff));
  PutU32(out, kEndOfChain);  // no mini FAT
  PutU32(out, 0);
  PutU32(out, kEndOfChain);  // no DIFAT sectors
  PutU32(out, 0);
  for (std::size_t i = 0; i < kHeaderFatSlots; ++i)
    PutU32(out, i < fatSectors ? static_cast<std::uint32_t>(fatStart + i) : kFree);

  // The stream, padded to whole sectors.
  out += content;
  out.resize(kSector * (1 + streamSectors), '\0');

  // Directory: root, the stream, two empty entries.
  out += directoryEntry("Root Entry", 5, 1, kEndOfChain, 0);
  // The size is the padded one, so short content reads back with its trailing zeros.
  out += directoryEntry(name, 2, kNoStream, 0, static_cast<std::uint32_t>(content.size()));
  // Four entries of 128 bytes fill the single directory sector, which keeps the FAT on a sector
  // boundary.
  out += emptyDirectoryEntry();
  out += emptyDirectoryEntry();

  // FAT.
  std::vector<std::uint32_t> fat(fatSectors * (kSector / 4), kFree);
  // Each entry names the next sector of the stream: for 8 sectors, entries 0 to 6 hold 1 to 7 and
  // entry 7 ends the chain.
  for (std::size_t i = 0; i < streamSectors; ++i)
    fat[i] = i + 1 < streamSectors ? static_cast<std::uint32_t>(i + 1) : kEndOfChain;
  fat[dirStart] = kEndOfChain;
  for (std::size_t i = 0; i < fatSectors; ++i) fat[fatStart + i] = kFatSector;
  for (auto v : fat) PutU32(out, v);
  return out;
}

}  // namespace fetchora::store
