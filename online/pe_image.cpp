/*
 * Finds the Authenticode signature in a PE file held in memory, and the bytes its digest covers.
 * ReadPeSignatureLayout has to run first: it checks the headers and yields the offsets that
 * SignatureBlob and AuthenticodeRanges build on. A failed check ends in SignatureError.
 */
#include "online/pe_image.h"

#include "online/signature_check.h"

namespace fetchora::online {

namespace {

constexpr std::uint16_t kPe32Magic = 0x10b;
constexpr std::uint16_t kPe32PlusMagic = 0x20b;
constexpr std::uint32_t kSecurityDirectory = 4;
constexpr std::uint16_t kWinCertRevision2 = 0x0200;
constexpr std::uint16_t kWinCertTypePkcsSignedData = 0x0002;
constexpr std::size_t kWinCertHeaderSize = 8;

// Little-endian. The casts to unsigned char keep a byte of 0x80 or more from being sign-extended
// over the higher ones.
std::uint32_t ReadU32(std::string_view b, std::size_t at) {
  if (at + 4 > b.size()) throw SignatureError("the file is cut short");
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t ReadU16(std::string_view b, std::size_t at) {
  if (at + 2 > b.size()) throw SignatureError("the file is cut short");
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1])
                                                                            << 8);
}

}  // namespace

PeSignatureLayout ReadPeSignatureLayout(std::string_view file) {
  if (file.size() < 64 || file[0] != 'M' || file[1] != 'Z') throw SignatureError("not a program file");
  const std::size_t pe = ReadU32(file, 0x3C);
  // The bound comes first because `substr` throws std::out_of_range past the end; a tail that is
  // too short just compares unequal.
  if (pe > file.size() || file.substr(pe, 4) != std::string_view("PE\0\0", 4))
    throw SignatureError("not a program file");
  // The 4-byte signature and the 20-byte COFF header come before the optional header.
  const std::size_t optionalHeader = pe + 24;
  const std::size_t optionalSize = ReadU16(file, pe + 20);
  const std::uint16_t magic = ReadU16(file, optionalHeader);
  if (magic != kPe32Magic && magic != kPe32PlusMagic) throw SignatureError("unknown program file format");
  const bool plus = magic == kPe32PlusMagic;
  // PE32+ has wider fields ahead of the directory count, which moves it and the directories 16
  // bytes further.
  const std::size_t directoryCount = ReadU32(file, optionalHeader + (plus ? 108 : 92));
  const std::size_t directories = optionalHeader + (plus ? 112 : 96);

  PeSignatureLayout layout;
  layout.checksumOffset = optionalHeader + 64;
  layout.certEntryOffset = directories + kSecurityDirectory * 8;
  const std::size_t headersEnd = optionalHeader + optionalSize;
  // In PE32+ entry 4 starts 112 + 32 = 144 bytes into the optional header, so an `optionalSize`
  // below 152 counts as unsigned.
  if (directoryCount <= kSecurityDirectory || layout.certEntryOffset + 8 > headersEnd ||
      headersEnd > file.size())
    throw SignatureError("the file is not signed");
  layout.certTableOffset = ReadU32(file, layout.certEntryOffset);
  layout.certTableSize = ReadU32(file, layout.certEntryOffset + 4);
  if (layout.certTableOffset == 0 || layout.certTableSize == 0)
    throw SignatureError("the file is not signed");
  // AuthenticodeRanges stops where the table begins, so bytes appended after the table would
  // escape the digest; the table must therefore end exactly at the end of the file.
  if (layout.certTableOffset < headersEnd || layout.certTableSize < kWinCertHeaderSize ||
      std::size_t{layout.certTableOffset} + layout.certTableSize != file.size())
    throw SignatureError("the certificate table is not where a signature belongs");
  return layout;
}

std::string_view SignatureBlob(std::string_view file, const PeSignatureLayout& layout) {
  const std::size_t at = layout.certTableOffset;
  // The length includes the 8-byte header but not the padding: 1001 rounds up to 1008, which must
  // equal `certTableSize`.
  const std::uint32_t length = ReadU32(file, at);
  if (ReadU16(file, at + 4) != kWinCertRevision2 || ReadU16(file, at + 6) != kWinCertTypePkcsSignedData)
    throw SignatureError("the certificate table holds no Authenticode signature");
  // One entry, padded to eight bytes: nothing unsigned rides along.
  if (length < kWinCertHeaderSize || (length + 7u) / 8u * 8u != layout.certTableSize)
    throw SignatureError("the certificate table holds more than the signature");
  return file.substr(at + kWinCertHeaderSize, length - kWinCertHeaderSize);
}

// Needs a layout that ReadPeSignatureLayout returned: its checks keep the ranges ascending and
// apart. In a default layout the second range would end before it begins.
std::vector<std::pair<std::size_t, std::size_t>> AuthenticodeRanges(const PeSignatureLayout& layout) {
  return {{0, layout.checksumOffset},
          {layout.checksumOffset + 4, layout.certEntryOffset},
          {layout.certEntryOffset + 8, layout.certTableOffset}};
}

}  // namespace fetchora::online
