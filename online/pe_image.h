// The parts of a PE file (program or library) that its Authenticode
// signature concerns: the checksum field, the certificate-table entry of
// the data directory, and the certificate table itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fetchora::online {

struct PeSignatureLayout {
  std::size_t checksumOffset = 0;     // 4-byte CheckSum of the optional header
  std::size_t certEntryOffset = 0;    // 8-byte data-directory entry 4
  std::uint32_t certTableOffset = 0;  // a file offset (0 when unsigned)
  std::uint32_t certTableSize = 0;
};

// Throws SignatureError when the bytes are not a PE file, are unsigned, or
// carry data after the certificate table.
PeSignatureLayout ReadPeSignatureLayout(std::string_view file);

// The DER PKCS#7 signature of the first certificate-table entry (after its
// 8-byte WIN_CERTIFICATE header); throws SignatureError.
std::string_view SignatureBlob(std::string_view file, const PeSignatureLayout& layout);

// The [begin, end) byte ranges that the file's Authenticode digest covers:
// everything except the checksum, the certificate-table entry and the
// certificate table.
std::vector<std::pair<std::size_t, std::size_t>> AuthenticodeRanges(const PeSignatureLayout& layout);

}  // namespace fetchora::online
