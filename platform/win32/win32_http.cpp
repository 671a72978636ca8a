#include "platform/win32/win32_http.h"

#include <windows.h>
// After windows.h:
#include <winhttp.h>

#include <algorithm>

#include "platform/win32/unique_resource.h"
#include "platform/win32/utf.h"
#include "platform/win32/win32_error.h"

namespace fetchora::win32 {

namespace {

struct InternetTraits {
  using Value = HINTERNET;
  static Value none() { return nullptr; }
  static bool valid(Value v) { return v != nullptr; }
  static void close(Value v) { WinHttpCloseHandle(v); }
};
using UniqueInternet = UniqueResource<InternetTraits>;

[[noreturn]] void fail(const std::string& step, const std::string& url) {
  const DWORD code = GetLastError();
  if (code == ERROR_WINHTTP_TIMEOUT) throw platform::HttpError("no answer in time from " + url);
  throw platform::HttpError(step + " " + url + ": " + systemErrorText(code) + " (" + std::to_string(code) +
                            ")");
}

struct UrlParts {
  bool secure = false;
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring pathAndQuery;
};

UrlParts splitUrl(const std::string& url) {
  const std::wstring wide = toWide(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof(parts);
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  parts.dwSchemeLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts)) fail("bad address", url);
  UrlParts out;
  out.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  out.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  out.port = parts.nPort;
  out.pathAndQuery.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  out.pathAndQuery.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (out.pathAndQuery.empty()) out.pathAndQuery = L"/";
  return out;
}

int statusOf(HINTERNET request, const std::string& url) {
  DWORD status = 0;
  DWORD size = sizeof(status);
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
    fail("no status from", url);
  }
  return static_cast<int>(status);
}

// The name=value part of every Set-Cookie header, joined with "; ".
std::string cookiesOf(HINTERNET request) {
  std::string cookies;
  for (DWORD index = 0;;) {
    DWORD size = 0;
    const DWORD asked = index;
    WinHttpQueryHeaders(request, WINHTTP_QUERY_SET_COOKIE, WINHTTP_HEADER_NAME_BY_INDEX,
                        WINHTTP_NO_OUTPUT_BUFFER, &size, &index);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return cookies;
    std::wstring value(size / sizeof(wchar_t), L'\0');
    index = asked;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_SET_COOKIE, WINHTTP_HEADER_NAME_BY_INDEX, value.data(),
                             &size, &index))
      return cookies;
    value.resize(size / sizeof(wchar_t));
    std::string pair = toUtf8(value.substr(0, value.find(L';')));
    const std::size_t first = pair.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    if (!cookies.empty()) cookies += "; ";
    cookies += pair.substr(first);
  }
}

std::string readBody(HINTERNET request, const std::string& url, DWORD started, std::uint32_t timeoutMs) {
  std::string body;
  char chunk[8192];
  for (;;) {
    if (GetTickCount() - started > timeoutMs) throw platform::HttpError("no answer in time from " + url);
    DWORD got = 0;
    if (!WinHttpReadData(request, chunk, sizeof(chunk), &got)) fail("cannot read", url);
    if (got == 0) return body;
    body.append(chunk, got);
  }
}

}  // namespace

platform::HttpResponse Win32Http::get(const std::string& url, std::uint32_t timeoutMs) {
  const DWORD started = GetTickCount();
  const UrlParts parts = splitUrl(url);
  UniqueInternet session(WinHttpOpen(L"Fetchora", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                     WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) fail("cannot open a session for", url);
  const int limit = static_cast<int>(std::min<std::uint32_t>(timeoutMs, 0x7FFFFFFF));
  WinHttpSetTimeouts(session.get(), limit, limit, limit, limit);
  UniqueInternet connection(WinHttpConnect(session.get(), parts.host.c_str(), parts.port, 0));
  if (!connection) fail("cannot connect to", url);
  UniqueInternet request(WinHttpOpenRequest(connection.get(), L"GET", parts.pathAndQuery.c_str(), nullptr,
                                            WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                            parts.secure ? WINHTTP_FLAG_SECURE : 0));
  if (!request) fail("cannot open a request for", url);
  // The wait for the response head has its own limit (90 s by default).
  DWORD responseLimit = static_cast<DWORD>(limit);
  WinHttpSetOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseLimit,
                   sizeof(responseLimit));
  if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                          0)) {
    fail("cannot send to", url);
  }
  if (!WinHttpReceiveResponse(request.get(), nullptr)) fail("no answer from", url);
  platform::HttpResponse response;
  response.status = statusOf(request.get(), url);
  response.cookies = cookiesOf(request.get());
  response.body = readBody(request.get(), url, started, timeoutMs);
  return response;
}

}  // namespace fetchora::win32
