#include "core/ini_document.h"

#include <new>

// The Debian build of SimpleIni keeps its implementation behind this switch;
// plain char strings are all we need, so no code-page conversion is built.
#define SI_IMPLEMENTATION
#define SI_NO_CONVERSION
#include <SimpleIni.h>

namespace fetchora::core {

namespace {

constexpr bool kUtf8 = true;
constexpr bool kMultiKey = true;  // keeps duplicates apart, so the first one is found
constexpr bool kMultiLine = false;

std::string withCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

std::string singleLine(std::string value) {
  for (char& c : value) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return value;
}

}  // namespace

struct IniDocument::Impl {
  Impl() : ini(kUtf8, kMultiKey, kMultiLine) { ini.SetSpaces(false); }
  CSimpleIniA ini;
};

IniDocument::IniDocument() : impl_(std::make_unique<Impl>()) {}
IniDocument::~IniDocument() = default;

void IniDocument::parse(const std::string& text) {
  impl_->ini.Reset();
  if (impl_->ini.LoadData(text.data(), text.size()) < 0) throw std::bad_alloc();
}

std::optional<std::string> IniDocument::value(const std::string& section, const std::string& key) const {
  const char* v = impl_->ini.GetValue(section.c_str(), key.c_str(), nullptr);
  if (!v) return std::nullopt;
  return std::string(v);
}

void IniDocument::setValue(const std::string& section, const std::string& key, const std::string& value) {
  constexpr bool kReplaceAll = true;
  const std::string line = singleLine(value);
  if (impl_->ini.SetValue(section.c_str(), key.c_str(), line.c_str(), nullptr, kReplaceAll) < 0) {
    throw std::bad_alloc();
  }
}

std::string IniDocument::text() const {
  std::string out;
  if (impl_->ini.Save(out, false) < 0) throw std::bad_alloc();
  return withCrLf(out);
}

}  // namespace fetchora::core
