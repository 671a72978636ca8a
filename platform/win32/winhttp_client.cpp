/*
 * Fetches an address with GET requests over WinHTTP and passes the final answer's body to the
 * caller's sink in pieces. getLimited opens one session and loops: ask sends a request,
 * collectCookies gathers the answer's cookies, and then either resolve works out the next address
 * from a redirect or readBody streams the body. Bodies of followed redirects are not read. One
 * start time and one timeoutMs span the hops and are checked between steps. Failed requests leave
 * as platform::HttpError, oversized answers as platform::HttpTooLarge.
 */
#include "platform/win32/winhttp_client.h"

#include <windows.h>
// After windows.h:
#include <shlwapi.h>
#include <winhttp.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <optional>
#include <string_view>

#include "platform/win32/unique_resource.h"
#include "platform/win32/utf.h"
#include "platform/win32/win32_error.h"
#include "platform/win32/win32_library.h"

namespace fetchora::win32 {

namespace {

// WinHTTP, loaded with the first request rather than with the image: the
// program and its fetch processes are one image, and only a fetch process
// makes requests. Under it come the system's TLS and credential libraries,
// which would otherwise stay in the program's memory for nothing.
struct WinHttpEntries {
  decltype(WinHttpCloseHandle)* closeHandle;
  decltype(WinHttpConnect)* connect;
  decltype(WinHttpCrackUrl)* crackUrl;
  decltype(WinHttpOpen)* open;
  decltype(WinHttpOpenRequest)* openRequest;
  decltype(WinHttpQueryHeaders)* queryHeaders;
  decltype(WinHttpReadData)* readData;
  decltype(WinHttpReceiveResponse)* receiveResponse;
  decltype(WinHttpSendRequest)* sendRequest;
  decltype(WinHttpSetOption)* setOption;
  decltype(WinHttpSetTimeouts)* setTimeouts;
};

// Both statics are set up once, by the first caller, even when several threads arrive together.
// The initialisers have to keep the order of the fields above.
const WinHttpEntries& winHttp() {
  static const Win32Library library(L"winhttp.dll");
  static const WinHttpEntries entries{
      library.entry<decltype(WinHttpCloseHandle)>("WinHttpCloseHandle"),
      library.entry<decltype(WinHttpConnect)>("WinHttpConnect"),
      library.entry<decltype(WinHttpCrackUrl)>("WinHttpCrackUrl"),
      library.entry<decltype(WinHttpOpen)>("WinHttpOpen"),
      library.entry<decltype(WinHttpOpenRequest)>("WinHttpOpenRequest"),
      library.entry<decltype(WinHttpQueryHeaders)>("WinHttpQueryHeaders"),
      library.entry<decltype(WinHttpReadData)>("WinHttpReadData"),
      library.entry<decltype(WinHttpReceiveResponse)>("WinHttpReceiveResponse"),
      library.entry<decltype(WinHttpSendRequest)>("WinHttpSendRequest"),
      library.entry<decltype(WinHttpSetOption)>("WinHttpSetOption"),
      library.entry<decltype(WinHttpSetTimeouts)>("WinHttpSetTimeouts")};
  return entries;
}

struct InternetTraits {
  using Value = HINTERNET;
  static Value none() { return nullptr; }
  static bool valid(Value v) { return v != nullptr; }
  static void close(Value v) { winHttp().closeHandle(v); }
};
using UniqueInternet = UniqueResource<InternetTraits>;

[[noreturn]] void fail(const std::string& step, const std::string& url) {
  // Read before the message is built, since that work could change it. Callers therefore have to
  // come here straight from the failed call.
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
  // A length of -1 with a null pointer asks for a pointer into the given address instead of a
  // copy, so the parts are copied out below while wide is still alive.
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  parts.dwSchemeLength = static_cast<DWORD>(-1);
  if (!winHttp().crackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts)) fail("bad address", url);
  UrlParts out;
  out.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  out.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  out.port = parts.nPort;
  out.pathAndQuery.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  // The query comes as extra info with its question mark: "/a" and "?x=1" give "/a?x=1".
  out.pathAndQuery.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (out.pathAndQuery.empty()) out.pathAndQuery = L"/";
  return out;
}

int statusOf(HINTERNET request, const std::string& url) {
  DWORD status = 0;
  DWORD size = sizeof(status);
  if (!winHttp().queryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                              WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
    fail("no status from", url);
  }
  return static_cast<int>(status);
}

// Appends the name=value part of every Set-Cookie header, joined with "; ".
void collectCookies(HINTERNET request, std::string& cookies) {
  for (DWORD index = 0;;) {
    DWORD size = 0;
    // The first query only asks for the size and the second fetches the same header, so both have
    // to start from one index. The successful one moves it on to the next Set-Cookie header.
    const DWORD asked = index;
    winHttp().queryHeaders(request, WINHTTP_QUERY_SET_COOKIE, WINHTTP_HEADER_NAME_BY_INDEX,
                           WINHTTP_NO_OUTPUT_BUFFER, &size, &index);
    // When no header is left the error is a different one, and the loop ends here.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return;
    std::wstring value(size / sizeof(wchar_t), L'\0');
    index = asked;
    if (!winHttp().queryHeaders(request, WINHTTP_QUERY_SET_COOKIE, WINHTTP_HEADER_NAME_BY_INDEX, value.data(),
                                &size, &index))
      return;
    // For "a=1; Path=/" the first query reports 24 bytes, 12 units with the zero; the second
    // reports 22 without it, so the value shrinks to 11 units and the cut at the semicolon leaves
    // "a=1".
    value.resize(size / sizeof(wchar_t));
    std::string pair = toUtf8(value.substr(0, value.find(L';')));
    const std::size_t first = pair.find_first_not_of(' ');
    // A blank pair is left out; index has already moved on, so the loop does not stand still.
    if (first == std::string::npos) continue;
    if (!cookies.empty()) cookies += "; ";
    cookies += pair.substr(first);
  }
}

[[noreturn]] void tooLarge(const std::string& url, std::uint64_t maxBytes) {
  throw platform::HttpTooLarge("the answer of " + url + " is larger than " + std::to_string(maxBytes) +
                               " bytes");
}

// The announced Content-Length; none when the answer does not say.
std::optional<std::uint64_t> contentLength(HINTERNET request) {
  wchar_t text[32] = {};
  DWORD size = sizeof(text);
  if (!winHttp().queryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, text,
                              &size, WINHTTP_NO_HEADER_INDEX))
    return std::nullopt;
  wchar_t* end = nullptr;
  const unsigned long long value = std::wcstoull(text, &end, 10);
  // Text without a number counts as not announced; readBody's own count still holds the limit.
  if (end == text) return std::nullopt;
  return value;
}

// Refuses an announced size above maxBytes before reading, and counts what arrives as well,
// because the announcement can be missing or wrong. The count is checked before the sink is
// called, so the sink gets at most maxBytes in all, though it may already hold a part when an
// exception comes.
void readBody(HINTERNET request, const std::string& url, DWORD started, std::uint32_t timeoutMs,
              std::uint64_t maxBytes, const platform::HttpBodySink& sink) {
  const std::optional<std::uint64_t> announced = contentLength(request);
  if (announced && *announced > maxBytes) tooLarge(url, maxBytes);
  std::uint64_t received = 0;
  char chunk[8192];
  for (;;) {
    // The unsigned difference stays right when the tick count wraps after about 49.7 days: from
    // 0xFFFFFF00 to 0x00000100 it is 0x200, or 512 ms.
    if (GetTickCount() - started > timeoutMs) throw platform::HttpError("no answer in time from " + url);
    DWORD got = 0;
    if (!winHttp().readData(request, chunk, sizeof(chunk), &got)) fail("cannot read", url);
    // A successful read of 0 bytes marks the end of the body.
    if (got == 0) return;
    received += got;
    if (received > maxBytes) tooLarge(url, maxBytes);
    sink(std::string_view(chunk, got));
  }
}

// One request and its answer's head.
struct Answer {
  // Members are destroyed in reverse order, so the request is closed before the connection it
  // belongs to.
  UniqueInternet connection, request;
};

// Returns once the answer's head is there, with the body still unread. The session must stay open
// as long as the Answer is in use.
Answer ask(HINTERNET session, const std::string& url, DWORD limit) {
  const UrlParts parts = splitUrl(url);
  Answer a;
  a.connection.reset(winHttp().connect(session, parts.host.c_str(), parts.port, 0));
  if (!a.connection) fail("cannot connect to", url);
  a.request.reset(winHttp().openRequest(a.connection.get(), L"GET", parts.pathAndQuery.c_str(), nullptr,
                                        WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                        parts.secure ? WINHTTP_FLAG_SECURE : 0));
  if (!a.request) fail("cannot open a request for", url);
  DWORD noRedirects = WINHTTP_DISABLE_REDIRECTS;
  winHttp().setOption(a.request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &noRedirects, sizeof(noRedirects));
  // The wait for the response head has its own limit (90 s by default).
  winHttp().setOption(a.request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &limit, sizeof(limit));
  if (!winHttp().sendRequest(a.request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                             0))
    fail("cannot send to", url);
  if (!winHttp().receiveResponse(a.request.get(), nullptr)) fail("no answer from", url);
  return a;
}

// As the libcurl client: at most this many redirects, to http and https
// addresses only.
constexpr int kMaxRedirects = 5;

// 300 and 304 are not in the list: such answers are final and go to the caller with their status
// and body.
bool isRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The Location header; empty when there is none.
std::wstring locationOf(HINTERNET request) {
  DWORD size = 0;
  winHttp().queryHeaders(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX,
                         WINHTTP_NO_OUTPUT_BUFFER, &size, WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
  std::wstring value(size / sizeof(wchar_t), L'\0');
  if (!winHttp().queryHeaders(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, value.data(),
                              &size, WINHTTP_NO_HEADER_INDEX))
    return {};
  value.resize(size / sizeof(wchar_t));
  return value;
}

bool startsWithNoCase(const std::wstring& s, const wchar_t* prefix) {
  const std::size_t n = std::wcslen(prefix);
  return s.size() >= n && _wcsnicmp(s.c_str(), prefix, n) == 0;
}

// `location` (absolute or relative) against the address that answered.
std::string resolve(const std::string& base, const std::wstring& location) {
  const std::wstring wideBase = toWide(base);
  std::wstring out(2048, L'\0');
  DWORD size = static_cast<DWORD>(out.size());
  HRESULT hr = UrlCombineW(wideBase.c_str(), location.c_str(), out.data(), &size, 0);
  if (hr == E_POINTER) {
    // On E_POINTER size is the room needed, with the zero; on success it is the length without it,
    // which the resize below relies on.
    out.assign(size + 1, L'\0');
    size = static_cast<DWORD>(out.size());
    hr = UrlCombineW(wideBase.c_str(), location.c_str(), out.data(), &size, 0);
  }
  if (FAILED(hr)) throw platform::HttpError("bad redirect from " + base + ": " + toUtf8(location));
  out.resize(size);
  // Checked on the combined address, not on location: a relative one such as "/b" has no scheme of
  // its own and takes the base's.
  if (!startsWithNoCase(out, L"http://") && !startsWithNoCase(out, L"https://"))
    throw platform::HttpError("redirect from " + base + " to a non-HTTP address: " + toUtf8(out));
  return toUtf8(out);
}

}  // namespace

platform::HttpResponse WinHttpClient::getLimited(const std::string& url, std::uint32_t timeoutMs,
                                                 std::uint64_t maxBytes, const platform::HttpBodySink& sink) {
  const DWORD started = GetTickCount();
  UniqueInternet session(winHttp().open(L"Fetchora", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                        WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) fail("cannot open a session for", url);
  // WinHTTP takes the limits as int and reads -1 as no limit; without the cap 0xFFFFFFFF would
  // turn into just that.
  const int limit = static_cast<int>(std::min<std::uint32_t>(timeoutMs, 0x7FFFFFFF));
  winHttp().setTimeouts(session.get(), limit, limit, limit, limit);
  // Redirects are followed here, not by WinHTTP, which would drop the
  // cookies that the redirecting answers set.
  DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  winHttp().setOption(session.get(), WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof(never));
  platform::HttpResponse response;
  std::string address = url;
  for (int hop = 0;; ++hop) {
    if (GetTickCount() - started > timeoutMs) throw platform::HttpError("no answer in time from " + url);
    // Lives for one pass of the loop, so a hop's handles are closed before the next request while
    // the session stays open.
    const Answer answer = ask(session.get(), address, static_cast<DWORD>(limit));
    // Answers that redirect add to the same string as the final one; a name set twice appears
    // twice.
    collectCookies(answer.request.get(), response.cookies);
    const int status = statusOf(answer.request.get(), address);
    const std::wstring location = isRedirect(status) ? locationOf(answer.request.get()) : std::wstring();
    // A redirect status without a Location is taken as the final answer, so the caller can see a
    // 3xx status.
    if (location.empty()) {
      response.status = status;
      readBody(answer.request.get(), address, started, timeoutMs, maxBytes, sink);
      return response;
    }
    // Hops 0 to 5 make six requests; when the sixth answer redirects again, the fetch ends here.
    if (hop == kMaxRedirects) throw platform::HttpError("too many redirects from " + url);
    address = resolve(address, location);
  }
}

}  // namespace fetchora::win32
