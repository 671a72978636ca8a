/*
 * Converts text between UTF-8, GBK and other Windows code pages by running it through iconv in
 * output chunks of up to 256 bytes. Each public function builds a temporary Converter for its pair
 * of encodings and hands run a skip function, which decides how many input bytes one replacement
 * stands for.
 */
#include "platform/sim/ansi_codec.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>
#include <string>

namespace fetchora::sim {

namespace {

// One iconv conversion descriptor, closed with the object.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    // Throwing here means the destructor never runs, so iconv_close is not given the failed
    // descriptor.
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error(std::string("iconv cannot convert ") + from);
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts everything; an input sequence that cannot be converted is
  // skipped (`skip` bytes) and replaced by `replacement`.
  std::string run(const std::string& in, std::size_t (*skip)(const std::string&, std::size_t),
                  const char* replacement = "?") {
    std::string out;
    std::size_t pos = 0;
    char buffer[256];
    while (pos < in.size()) {
      char* src = const_cast<char*>(in.data() + pos);
      std::size_t srcLeft = in.size() - pos;
      char* dst = buffer;
      std::size_t dstLeft = sizeof buffer;
      const std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer, dst);
      // srcLeft is what iconv left unread, so pos lands on the first unconverted byte. A full
      // buffer (E2BIG) is no failure: the next round goes on from there.
      pos = in.size() - srcLeft;
      if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
        out += replacement;
        pos += skip(in, pos);
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      }
    }
    return out;
  }

 private:
  iconv_t cd_;
};

std::size_t utf8SequenceLength(const std::string& s, std::size_t pos) {
  const auto b = static_cast<unsigned char>(s[pos]);
  // The lead byte gives the length: 0xE4 & 0xF0 is 0xE0, so 3. A stray continuation byte counts as
  // 1, and the min below keeps a truncated tail from moving pos past the end.
  std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
  return std::min(n, s.size() - pos);
}

std::size_t oneByte(const std::string&, std::size_t) {
  return 1;
}

// The iconv name of a Windows code page.
std::string iconvName(unsigned codePage) {
  switch (codePage) {
    case 936:
      return "GBK";
    case 65001:
      return "UTF-8";
    default:
      return "CP" + std::to_string(codePage);
  }
}

std::size_t gbkSequenceLength(const std::string& s, std::size_t pos) {
  const auto b = static_cast<unsigned char>(s[pos]);
  return b >= 0x81 && pos + 1 < s.size() ? 2 : 1;
}

}  // namespace

std::string utf8ToGbk(const std::string& utf8) {
  return Converter("GBK", "UTF-8").run(utf8, utf8SequenceLength);
}

std::string gbkToUtf8(const std::string& gbk) {
  return Converter("UTF-8", "GBK").run(gbk, gbkSequenceLength);
}

std::string codePageToUtf8(unsigned codePage, const std::string& bytes) {
  return Converter("UTF-8", iconvName(codePage).c_str()).run(bytes, oneByte, "\xEF\xBF\xBD");
}

}  // namespace fetchora::sim
