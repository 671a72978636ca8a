#include "platform/win32/win32_http.h"

#include <algorithm>
#include <cstdio>

#include "platform/win32/child_process.h"
#include "platform/win32/fetch_child.h"
#include "platform/win32/temp_file.h"
#include "platform/win32/win32_error.h"

namespace fetchora::win32 {

namespace {

DWORD waitLimit(std::uint32_t timeoutMs) {
  const std::uint64_t limit = std::uint64_t{timeoutMs} + Win32Http::kStartAllowanceMs;
  return static_cast<DWORD>(std::min<std::uint64_t>(limit, INFINITE - 1));
}

std::string exitCodeText(DWORD code) {
  char text[16];
  std::snprintf(text, sizeof(text), code > 0xFFFF ? "0x%08lX" : "%lu", static_cast<unsigned long>(code));
  return text;
}

// What `make` makes; a system call that fails on the way (temporary files,
// the process) fails the request.
template <typename Make>
auto settingUp(const std::string& url, Make make) {
  try {
    return make();
  } catch (const Win32Error& e) {
    throw platform::HttpError("cannot fetch " + url + ": " + e.what());
  }
}

}  // namespace

Win32Http::Win32Http() : Win32Http(OwnImagePath(), kFetchSwitch) {}

Win32Http::Win32Http(std::wstring program, std::wstring switchName)
    : program_(std::move(program)), switch_(std::move(switchName)) {}

platform::HttpResponse Win32Http::get(const std::string& url, std::uint32_t timeoutMs) {
  std::string body;
  platform::HttpResponse response =
      getLimited(url, timeoutMs, UINT64_MAX, [&body](std::string_view piece) { body.append(piece); });
  response.body = std::move(body);
  return response;
}

platform::HttpResponse Win32Http::getLimited(const std::string& url, std::uint32_t timeoutMs,
                                             std::uint64_t maxBytes, const platform::HttpBodySink& sink) {
  const TempFile body = settingUp(url, [] { return TempFile(L"ftb"); });
  const TempFile head = settingUp(url, [] { return TempFile(L"fth"); });
  std::vector<std::wstring> arguments{switch_};
  for (std::wstring& a : FetchArguments({url, timeoutMs, maxBytes, body.path(), head.path()}))
    arguments.push_back(std::move(a));
  ChildProcess child = settingUp(url, [&] { return ChildProcess(program_, arguments); });
  if (!child.wait(waitLimit(timeoutMs))) {
    child.kill();
    throw platform::HttpError("no answer in time from " + url);
  }
  const DWORD code = child.exitCode();
  const FetchHead outcome = ReadFetchHead(head.path());
  using Kind = FetchHead::Kind;
  if (code == kFetchAnswered && outcome.kind == Kind::kAnswered) {
    ReadFetchBody(body.path(), url, maxBytes, sink);
    platform::HttpResponse response;
    response.status = outcome.status;
    response.cookies = outcome.cookies;
    return response;
  }
  if (code == kFetchTooLarge && outcome.kind == Kind::kTooLarge)
    throw platform::HttpTooLarge(outcome.message);
  if (code == kFetchFailed && outcome.kind == Kind::kFailed) throw platform::HttpError(outcome.message);
  throw platform::HttpError("the fetch process for " + url + " ended with code " + exitCodeText(code) +
                            " and no outcome");
}

}  // namespace fetchora::win32
