/*
 * Builds small PE images in memory as byte strings and signs them by running openssl and
 * osslsigncode through the shell. An image is put together from the inside out: nested version
 * blocks become a version resource, a resource section wraps it, and MinimalPe() places that
 * section behind the payload. Offsets are fixed and numbers are written little-endian into strings
 * that already have their final size. Signing goes through files in the publisher's own temporary
 * folder, where the constructor has put the key and certificate. A command that ends with a
 * non-zero status becomes an exception.
 */
#include "signed_fixtures.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fetchora::online::testing {

namespace fs = std::filesystem;

namespace {

// Overwrites in place and never grows the string, so the caller must have sized it. The low byte
// comes first: 0x8664 is stored as 64 86.
void Put16(std::string& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}

void Put32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void Run(const std::string& command) {
  // The tool's output is discarded, so the exception tells which command failed but not why.
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
    throw std::runtime_error("failed: " + command);
}

std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("failed: " + command);
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  if (pclose(pipe) != 0) throw std::runtime_error("failed: " + command);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  // Without the trailing newline, callers can take everything after a marker as the value.
  return out;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// Correct for ASCII only, as each byte simply gets a zero high byte. "AB" becomes 41 00 42 00 00
// 00, the last two bytes being the terminator.
std::string Utf16Z(const std::string& ascii) {
  std::string out;
  for (char c : ascii) out += {c, '\0'};
  return out + std::string(2, '\0');
}

// Rounds the size up to a multiple of 4: 30 bytes become 32, and 32 stay 32.
void Pad4(std::string& b) {
  b.resize((b.size() + 3) / 4 * 4, '\0');
}

// One block of a version resource: length, value length, type, key,
// value, children.
std::string VersionBlock(const std::string& key, bool text, const std::string& value,
                         std::uint16_t valueLength, const std::vector<std::string>& children) {
  // Room for the three header fields. They are filled in last, because the total length is known
  // only once the children are appended.
  std::string b(6, '\0');
  b += Utf16Z(key);
  Pad4(b);
  b += value;
  for (const std::string& child : children) {
    // Padding goes before a child, not after it, so the length of a block never counts padding
    // behind its last child. The "Translation" block has 6 + 24 bytes of header and key, is padded
    // to 32, and ends at 36 with its value.
    Pad4(b);
    b += child;
  }
  Put16(b, 0, static_cast<std::uint16_t>(b.size()));
  // The caller passes this length because its unit depends on the type: UTF-16 characters with the
  // terminator for text ("15.12.01" gives 9), bytes for binary values.
  Put16(b, 2, valueLength);
  Put16(b, 4, text ? 1 : 0);
  return b;
}

std::string TextBlock(const std::string& key, const std::string& value) {
  return VersionBlock(key, true, Utf16Z(value), static_cast<std::uint16_t>(value.size() + 1), {});
}

// The resource section at image address `rva`: type 16, id 1, language
// 0x804, then the data.
std::string ResourceSection(const std::string& data, std::uint32_t rva) {
  // Three directories of 24 bytes (a 16-byte header and one 8-byte entry) and a 16-byte data
  // entry: 3 * 24 + 16 = 88, where the data starts.
  std::string b(88, '\0');
  const auto directory = [&](std::size_t at, std::uint32_t id, std::uint32_t target) {
    Put16(b, at + 14, 1);
    Put32(b, at + 16, id);
    Put32(b, at + 20, target);
  };
  // The high bit says that the target is another directory. The third level leaves it out, so its
  // target, 72, is the data entry.
  directory(0, 16, 0x80000000u | 24);
  directory(24, 1, 0x80000000u | 48);
  directory(48, 0x804, 72);
  // The data entry holds an image address, not an offset in the section: with `rva` 0x2000 this is
  // 0x2058.
  Put32(b, 72, rva + 88);
  Put32(b, 76, static_cast<std::uint32_t>(data.size()));
  return b + data;
}

}  // namespace

std::string VersionResource(const std::string& originalFilename, const std::string& version) {
  unsigned v[3] = {0, 0, 0};
  // Parts that are missing stay 0. The leading zero is lost here, so "15.12.01" gives 15, 12 and
  // 1, while the FileVersion string below keeps the text as passed.
  std::sscanf(version.c_str(), "%u.%u.%u", &v[0], &v[1], &v[2]);
  std::string fixed(52, '\0');
  Put32(fixed, 0, 0xFEEF04BD);
  Put32(fixed, 4, 0x10000);
  // Two 16-bit parts share one number: 15 and 12 give 0x000F000C. The same version is written
  // twice, as file version and as product version.
  Put32(fixed, 8, v[0] << 16 | v[1]);
  Put32(fixed, 12, v[2] << 16);
  Put32(fixed, 16, v[0] << 16 | v[1]);
  Put32(fixed, 20, v[2] << 16);
  Put32(fixed, 32, 0x40004);
  Put32(fixed, 36, 1);
  const std::string strings =
      VersionBlock("StringFileInfo", true, "", 0,
                   {VersionBlock("080404b0", true, "", 0,
                                 {TextBlock("CompanyName", "Morvane"), TextBlock("FileVersion", version),
                                  TextBlock("OriginalFilename", originalFilename)})});
  std::string translation(4, '\0');
  // Language 0x804 and code page 1200 (0x4B0) must match the key "080404b0" of the string table
  // above.
  Put16(translation, 0, 0x804);
  Put16(translation, 2, 1200);
  const std::string vars =
      VersionBlock("VarFileInfo", true, "", 0, {VersionBlock("Translation", false, translation, 4, {})});
  return VersionBlock("VS_VERSION_INFO", false, fixed, 52, {strings, vars});
}

std::string ReleaseFile(const std::string& originalFilename, const std::string& version) {
  return MinimalPe(originalFilename + " " + version, VersionResource(originalFilename, version));
}

std::string MinimalPe(const std::string& payload, const std::string& versionResource) {
  constexpr std::uint32_t kFileAlign = 0x200, kSectionAlign = 0x1000, kPe = 0x40;
  const auto aligned = [&](std::size_t size) {
    const auto s = static_cast<std::uint32_t>(size);
    // Rounds up to whole file blocks: 0x201 bytes take 0x400. An empty payload still gets one
    // block, so the section is never empty in the file.
    return s ? (s + kFileAlign - 1) / kFileAlign * kFileAlign : kFileAlign;
  };
  const std::uint32_t rawSize = aligned(payload.size());
  const std::uint16_t sections = versionResource.empty() ? 1 : 2;
  const std::string rsrc =
      versionResource.empty() ? std::string() : ResourceSection(versionResource, 2 * kSectionAlign);
  const std::uint32_t rsrcRaw = rsrc.empty() ? 0 : aligned(rsrc.size());
  // Everything not set below stays zero. Later replacements put in as many bytes as they take out,
  // so the offsets hold.
  std::string b(kFileAlign + rawSize + rsrcRaw, '\0');
  b[0] = 'M';
  b[1] = 'Z';
  Put32(b, 0x3C, kPe);
  // The length is given because the literal would otherwise end at its first zero byte.
  b.replace(kPe, 4, std::string("PE\0\0", 4));
  const std::size_t coff = kPe + 4;
  Put16(b, coff, 0x8664);  // x64
  Put16(b, coff + 2, sections);
  // 112 bytes of fixed fields and 16 directory entries of 8 bytes.
  Put16(b, coff + 16, 240);  // optional header size
  Put16(b, coff + 18, 0x22);
  const std::size_t opt = coff + 20;
  Put16(b, opt, 0x20b);
  Put32(b, opt + 4, rawSize);         // size of code
  Put32(b, opt + 16, kSectionAlign);  // entry point
  Put32(b, opt + 20, kSectionAlign);  // base of code
  Put32(b, opt + 24, 0x40000000);     // image base (low part)
  Put32(b, opt + 32, kSectionAlign);
  Put32(b, opt + 36, kFileAlign);
  Put16(b, opt + 40, 6);                                // OS version
  Put16(b, opt + 48, 6);                                // subsystem version
  // One 0x1000 page for the headers and one for each section: 0x3000 with a resource section.
  Put32(b, opt + 56, (1u + sections) * kSectionAlign);  // size of image
  Put32(b, opt + 60, kFileAlign);                       // size of headers
  Put16(b, opt + 68, 2);                                // GUI subsystem
  Put32(b, opt + 108, 16);                              // directory count
  const std::size_t section = opt + 240;
  b.replace(section, 5, ".text");
  Put32(b, section + 8, static_cast<std::uint32_t>(payload.size()));
  Put32(b, section + 12, kSectionAlign);
  Put32(b, section + 16, rawSize);
  Put32(b, section + 20, kFileAlign);
  Put32(b, section + 36, 0x60000020);
  b.replace(kFileAlign, payload.size(), payload);
  if (!rsrc.empty()) {
    // The resource directory is entry 2 of the table that starts at byte 112 of the optional
    // header.
    Put32(b, opt + 112 + 2 * 8, 2 * kSectionAlign);  // resource directory
    Put32(b, opt + 112 + 2 * 8 + 4, static_cast<std::uint32_t>(rsrc.size()));
    // Section headers are 40 bytes long. The second one ends at byte 408, still inside the 0x200
    // bytes of headers.
    const std::size_t second = section + 40;
    b.replace(second, 5, ".rsrc");
    Put32(b, second + 8, static_cast<std::uint32_t>(rsrc.size()));
    Put32(b, second + 12, 2 * kSectionAlign);
    Put32(b, second + 16, rsrcRaw);
    Put32(b, second + 20, kFileAlign + rawSize);
    Put32(b, second + 36, 0x40000040);
    b.replace(kFileAlign + rawSize, rsrc.size(), rsrc);
  }
  return b;
}

TestPublisher::TestPublisher(const std::string& name) {
  std::random_device rd;
  // The random number keeps publishers that live at the same time, as in one test with two of
  // them, in separate folders.
  folder_ = fs::temp_directory_path() / ("fetchora-signing-" + std::to_string(rd()));
  fs::create_directories(folder_);
  const std::string f = folder_.string();
  // The name stands inside single quotes on the command line, so it must not contain one.
  Run("openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj '/CN=" + name +
      "' -addext extendedKeyUsage=codeSigning -keyout '" + f + "/key.pem' -out '" + f + "/cert.pem'");
}

TestPublisher::~TestPublisher() {
  std::error_code ec;
  // The overload with an error code reports a failed removal without throwing, which a destructor
  // must not do.
  fs::remove_all(folder_, ec);
}

std::string TestPublisher::sign(const std::string& pe) const {
  const std::string f = folder_.string();
  WriteAll(folder_ / "in.exe", pe);
  // Removes the result of an earlier call, so the bytes read back below can only come from this
  // run.
  fs::remove(folder_ / "out.exe");
  Run("osslsigncode sign -h sha256 -certs '" + f + "/cert.pem' -key '" + f + "/key.pem' -in '" + f +
      "/in.exe' -out '" + f + "/out.exe'");
  return ReadAll(folder_ / "out.exe");
}

std::string TestPublisher::thumbprint() const {
  const std::string line =
      Output("openssl x509 -noout -fingerprint -sha256 -in '" + (folder_ / "cert.pem").string() + "'");
  // openssl prints a label, '=' and the thumbprint; only the part after '=' is returned.
  return line.substr(line.find('=') + 1);
}

std::string TestPublisher::keyDigest() const {
  const std::string f = folder_.string();
  const std::string line =
      Output("openssl x509 -in '" + f +
             "/cert.pem' -noout -pubkey | openssl pkey -pubin -outform der | openssl dgst -sha256");
  return line.substr(line.find("= ") + 2);
}

}  // namespace fetchora::online::testing
