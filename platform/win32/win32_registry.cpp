/*
 * Reads and writes single registry values. Each public call opens its key by path, does its one
 * job and closes the key when the UniqueRegKey goes, so nothing is kept between calls. Reads take
 * raw bytes and a type from queryValue and check them before converting; both writers end in
 * setValue. Failures come back as nullopt or false, without the system's error code.
 */
#include "platform/win32/win32_registry.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/win32/handles.h"
#include "platform/win32/utf.h"

namespace fetchora::win32 {

namespace {

// Any hive other than LocalMachine ends up at the current user's.
HKEY rootOf(platform::Hive hive) {
  return hive == platform::Hive::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// Key paths may be written as absolute ("\Software\..."); the API takes
// them relative to the hive.
std::wstring subKey(const std::string& key) {
  std::wstring path = toWide(key);
  // "\Software\App\" becomes "Software\App". A path of nothing but backslashes becomes empty,
  // which stands for the hive itself.
  const auto first = path.find_first_not_of(L'\\');
  if (first == std::wstring::npos) return {};
  path.erase(0, first);
  while (!path.empty() && path.back() == L'\\') path.pop_back();
  return path;
}

// Opens an existing key, or creates it when asked; an invalid owner when
// neither worked.
UniqueRegKey openKey(platform::Hive hive, const std::string& key, REGSAM access, bool create = false) {
  UniqueRegKey opened;
  const std::wstring path = subKey(key);
  LSTATUS status;
  if (create) {
    // This also opens a key that is already there, so a caller that asks for creation need not
    // test for the key first.
    status = RegCreateKeyExW(rootOf(hive), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                             opened.receive(), nullptr);
  } else {
    status = RegOpenKeyExW(rootOf(hive), path.c_str(), 0, access, opened.receive());
  }
  // After a failure there is no key to close, so the owner lets go of whatever it holds and ends
  // up invalid.
  if (status != ERROR_SUCCESS) opened.release();
  return opened;
}

// The raw bytes and type of a value; nullopt when it cannot be read.
struct RawValue {
  DWORD type = REG_NONE;
  std::vector<BYTE> bytes;
};

std::optional<RawValue> queryValue(HKEY key, const std::wstring& name) {
  RawValue value;
  DWORD size = 0;
  // Without a buffer this call only asks for the size.
  LSTATUS status = RegQueryValueExW(key, name.c_str(), nullptr, &value.type, nullptr, &size);
  // The value may change between the two calls. If it grows from 10 to 20 bytes, the read gives
  // ERROR_MORE_DATA and sets size to 20, and the next round has room for it. If it shrinks, the
  // resize after the read cuts the buffer to what was read.
  while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
    value.bytes.resize(size);
    status = RegQueryValueExW(key, name.c_str(), nullptr, &value.type, value.bytes.data(), &size);
    if (status == ERROR_SUCCESS) {
      value.bytes.resize(size);
      return value;
    }
  }
  return std::nullopt;
}

std::string stringOf(const RawValue& value) {
  // The division drops an odd last byte: 7 bytes give 3 code units. Stored text may end with no
  // zero, one or several, so the zeros are stripped rather than counted on.
  std::wstring_view text(reinterpret_cast<const wchar_t*>(value.bytes.data()),
                         value.bytes.size() / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.remove_suffix(1);
  return toUtf8(text);
}

bool setValue(platform::Hive hive, const std::string& key, const std::string& name, DWORD type,
              const void* data, DWORD size, bool createKey) {
  UniqueRegKey opened = openKey(hive, key, KEY_SET_VALUE, createKey);
  if (!opened) return false;
  return RegSetValueExW(opened.get(), toWide(name).c_str(), 0, type, static_cast<const BYTE*>(data), size) ==
         ERROR_SUCCESS;
}

}  // namespace

bool Win32Registry::keyExists(platform::Hive hive, const std::string& key) {
  return openKey(hive, key, KEY_READ).valid();
}

std::optional<std::string> Win32Registry::readString(platform::Hive hive, const std::string& key,
                                                     const std::string& name) {
  UniqueRegKey opened = openKey(hive, key, KEY_QUERY_VALUE);
  if (!opened) return std::nullopt;
  const auto value = queryValue(opened.get(), toWide(name));
  // REG_EXPAND_SZ text is returned as stored, with its %variables% not expanded.
  if (!value || (value->type != REG_SZ && value->type != REG_EXPAND_SZ)) return std::nullopt;
  return stringOf(*value);
}

std::optional<std::uint32_t> Win32Registry::readDword(platform::Hive hive, const std::string& key,
                                                      const std::string& name) {
  UniqueRegKey opened = openKey(hive, key, KEY_QUERY_VALUE);
  if (!opened) return std::nullopt;
  const auto value = queryValue(opened.get(), toWide(name));
  // The stored size need not fit the type, so it is checked before the copy of four bytes.
  if (!value || value->type != REG_DWORD || value->bytes.size() != sizeof(DWORD)) return std::nullopt;
  DWORD number = 0;
  std::memcpy(&number, value->bytes.data(), sizeof(number));
  return number;
}

bool Win32Registry::writeString(platform::Hive hive, const std::string& key, const std::string& name,
                                const std::string& value, bool createKey) {
  const std::wstring text = toWide(value);
  // The size is in bytes and includes the terminating zero: "ab" gives (2 + 1) * 2 = 6.
  const DWORD size = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
  return setValue(hive, key, name, REG_SZ, text.c_str(), size, createKey);
}

bool Win32Registry::writeDword(platform::Hive hive, const std::string& key, const std::string& name,
                               std::uint32_t value, bool createKey) {
  const DWORD number = value;
  return setValue(hive, key, name, REG_DWORD, &number, sizeof(number), createKey);
}

bool Win32Registry::valueExists(platform::Hive hive, const std::string& key, const std::string& name) {
  UniqueRegKey opened = openKey(hive, key, KEY_QUERY_VALUE);
  if (!opened) return false;
  return RegQueryValueExW(opened.get(), toWide(name).c_str(), nullptr, nullptr, nullptr, nullptr) ==
         ERROR_SUCCESS;
}

bool Win32Registry::deleteValue(platform::Hive hive, const std::string& key, const std::string& name) {
  UniqueRegKey opened = openKey(hive, key, KEY_SET_VALUE);
  if (!opened) return false;
  // A value that does not exist also gives false.
  return RegDeleteValueW(opened.get(), toWide(name).c_str()) == ERROR_SUCCESS;
}

}  // namespace fetchora::win32
