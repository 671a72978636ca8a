#include "signed_fixtures.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace fetchora::online::testing {

namespace fs = std::filesystem;

namespace {

void Put16(std::string& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}

void Put32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void Run(const std::string& command) {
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

}  // namespace

std::string MinimalPe(const std::string& payload) {
  constexpr std::uint32_t kFileAlign = 0x200, kSectionAlign = 0x1000, kPe = 0x40;
  const std::uint32_t rawSize =
      (static_cast<std::uint32_t>(payload.size()) + kFileAlign - 1) / kFileAlign * kFileAlign;
  std::string b(kFileAlign + (rawSize ? rawSize : kFileAlign), '\0');
  b[0] = 'M';
  b[1] = 'Z';
  Put32(b, 0x3C, kPe);
  b.replace(kPe, 4, std::string("PE\0\0", 4));
  const std::size_t coff = kPe + 4;
  Put16(b, coff, 0x8664);    // x64
  Put16(b, coff + 2, 1);     // one section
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
  Put16(b, opt + 40, 6);                  // OS version
  Put16(b, opt + 48, 6);                  // subsystem version
  Put32(b, opt + 56, 2 * kSectionAlign);  // size of image
  Put32(b, opt + 60, kFileAlign);         // size of headers
  Put16(b, opt + 68, 2);                  // GUI subsystem
  Put32(b, opt + 108, 16);                // directory count
  const std::size_t section = opt + 240;
  b.replace(section, 5, ".text");
  Put32(b, section + 8, static_cast<std::uint32_t>(payload.size()));
  Put32(b, section + 12, kSectionAlign);
  Put32(b, section + 16, rawSize ? rawSize : kFileAlign);
  Put32(b, section + 20, kFileAlign);
  Put32(b, section + 36, 0x60000020);
  b.replace(kFileAlign, payload.size(), payload);
  return b;
}

TestPublisher::TestPublisher(const std::string& name) {
  std::random_device rd;
  folder_ = fs::temp_directory_path() / ("fetchora-signing-" + std::to_string(rd()));
  fs::create_directories(folder_);
  const std::string f = folder_.string();
  Run("openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj '/CN=" + name +
      "' -addext extendedKeyUsage=codeSigning -keyout '" + f + "/key.pem' -out '" + f + "/cert.pem'");
}

TestPublisher::~TestPublisher() {
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

std::string TestPublisher::sign(const std::string& pe) const {
  const std::string f = folder_.string();
  WriteAll(folder_ / "in.exe", pe);
  fs::remove(folder_ / "out.exe");
  Run("osslsigncode sign -h sha256 -certs '" + f + "/cert.pem' -key '" + f + "/key.pem' -in '" + f +
      "/in.exe' -out '" + f + "/out.exe'");
  return ReadAll(folder_ / "out.exe");
}

std::string TestPublisher::thumbprint() const {
  const std::string line =
      Output("openssl x509 -noout -fingerprint -sha256 -in '" + (folder_ / "cert.pem").string() + "'");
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
