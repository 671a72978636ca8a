/*
 * Converts GBK text to UTF-8 by one of two routes chosen at build time. On Windows the bytes go
 * through UTF-16, each half with one system call to measure and one to fill. Elsewhere an iconv
 * descriptor, opened afresh for each call, converts in pieces through a fixed buffer.
 */
#include "online/cp936.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <cerrno>
#include <stdexcept>

namespace fetchora::online {

#ifdef _WIN32

namespace {
std::string Narrow(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}
}  // namespace

std::string Cp936ToUtf8(const std::string& gbk) {
  // MultiByteToWideChar fails for a length of 0, so without this return empty input would end in
  // the exception below.
  if (gbk.empty()) return {};
  constexpr UINT kGbk = 936;
  const int n = MultiByteToWideChar(kGbk, 0, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
  if (n <= 0) throw std::runtime_error("the page is not GBK text");
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(kGbk, 0, gbk.data(), static_cast<int>(gbk.size()), wide.data(), n);
  return Narrow(wide);
}

#else

namespace {

class Converter {
 public:
  Converter() : cd_(iconv_open("UTF-8", "GBK")) {
    // Throwing here means the destructor does not run, so iconv_close is not given the invalid
    // descriptor.
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("GBK text cannot be converted here");
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  std::string convert(const std::string& in) {
    std::string out;
    char buffer[4096];
    char* src = const_cast<char*>(in.data());
    std::size_t left = in.size();
    while (left > 0) {
      char* dst = buffer;
      std::size_t room = sizeof(buffer);
      const std::size_t r = iconv(cd_, &src, &left, &dst, &room);
      // Kept before the error check, because iconv may have converted good text ahead of a bad
      // byte. E2BIG only means the buffer is full: `src` and `left` have moved on, and 10000 ASCII
      // bytes pass in three rounds.
      out.append(buffer, static_cast<std::size_t>(dst - buffer));
      if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
        // An invalid or cut-off sequence: one replacement character for its
        // first byte, then on.
        out += "\xEF\xBF\xBD";
        ++src;
        --left;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      }
    }
    return out;
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::string Cp936ToUtf8(const std::string& gbk) {
  Converter converter;
  return converter.convert(gbk);
}

#endif

}  // namespace fetchora::online
