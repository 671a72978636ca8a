/*
 * Carries one GET between two processes, with code for both ends. The starting side turns a
 * FetchRequest into arguments and later reads the two files. The started side parses those
 * arguments, streams the answer into the body file and sums up the outcome in the head file. The
 * two sides share no memory, only the argument order, the head's line layout and the exit codes,
 * so a change to a writer here needs the same change in its reader. ReadFetchHead tells whether
 * there is an answer, and ReadFetchBody then delivers it.
 */
#include "platform/win32/fetch_child.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <limits>
#include <string_view>

#include "platform/win32/command_line.h"
#include "platform/win32/handles.h"
#include "platform/win32/utf.h"
#include "platform/win32/winhttp_client.h"

namespace fetchora::win32 {

namespace {

constexpr const char* kHeadAnswered = "answered";
constexpr const char* kHeadFailed = "failed";
constexpr const char* kHeadTooLarge = "too-large";

// Takes plain digits only. The check comes first because wcstoull by itself would accept leading
// spaces and a sign, and would wrap "-1" round to a huge number. errno is cleared beforehand since
// wcstoull sets it on overflow but does not reset it on success.
std::optional<std::uint64_t> parseNumber(const std::wstring& text, std::uint64_t max) {
  if (text.empty() || text.find_first_not_of(L"0123456789") != std::wstring::npos) return std::nullopt;
  errno = 0;
  const unsigned long long value = std::wcstoull(text.c_str(), nullptr, 10);
  if (errno == ERANGE || value > max) return std::nullopt;
  return value;
}

// Reads the arguments in the order FetchArguments writes them. The timeout is capped at the 32-bit
// maximum here, so the narrowing cast below loses nothing. Zero passes for both numbers.
std::optional<FetchRequest> parseRequest(const std::vector<std::wstring>& arguments) {
  if (arguments.size() != 5) return std::nullopt;
  const auto timeout = parseNumber(arguments[1], std::numeric_limits<std::uint32_t>::max());
  const auto maxBytes = parseNumber(arguments[2], std::numeric_limits<std::uint64_t>::max());
  if (!timeout || !maxBytes || arguments[3].empty() || arguments[4].empty()) return std::nullopt;
  return FetchRequest{toUtf8(arguments[0]), static_cast<std::uint32_t>(*timeout), *maxBytes, arguments[3],
                      arguments[4]};
}

// Replaces an older file of that name. Share mode 0 keeps others from opening the file until the
// handle is closed.
UniqueHandle openForWriting(const std::wstring& path) {
  return UniqueHandle(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool writeAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD wrote = 0;
    // WriteFile counts in a DWORD and may write less than asked, so the loop sends at most 1 MiB
    // at a time and drops what was really written: 2.5 MiB goes out as 1, 1 and 0.5. Zero bytes
    // written counts as failure, else the loop might not end.
    const DWORD n = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
    if (!WriteFile(file, bytes.data(), n, &wrote, nullptr) || wrote == 0) return false;
    bytes.remove_prefix(wrote);
  }
  return true;
}

bool writeHead(const std::wstring& path, const std::string& text) {
  const UniqueHandle file = openForWriting(path);
  return file && writeAll(file.get(), text);
}

// The whole of a small file; none when it cannot be read.
std::optional<std::string> readSmallFile(const std::wstring& path) {
  const UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  std::string text;
  char chunk[4096];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), chunk, sizeof(chunk), &got, nullptr)) return std::nullopt;
    if (got == 0) return text;
    text.append(chunk, got);
    // Exactly 1 MiB still passes; one byte more and the file counts as unreadable.
    if (text.size() > (1u << 20)) return std::nullopt;
  }
}

// The text before the first line break, and the rest after it.
std::pair<std::string, std::string> firstLine(const std::string& text) {
  const std::size_t end = text.find('\n');
  if (end == std::string::npos) return {text, {}};
  return {text.substr(0, end), text.substr(end + 1)};
}

// Exceptions derived from std::exception end here as a head and an exit code. The body handle
// lives inside the try block, so the body file is closed before the head is written, whether the
// fetch succeeds or throws.
int fetchTo(const FetchRequest& request, const Fetcher& fetch) {
  std::string head;
  int code = kFetchAnswered;
  try {
    const UniqueHandle body = openForWriting(request.bodyFile);
    if (!body) throw platform::HttpError("cannot write the answer of " + request.url);
    const platform::HttpResponse response =
        fetch(request.url, request.timeoutMs, request.maxBytes, [&](std::string_view piece) {
          if (!writeAll(body.get(), piece))
            throw platform::HttpError("cannot write the answer of " + request.url);
        });
    // Status 200 with the cookies "a=1" becomes "answered\n200\na=1\n". The reader takes the
    // cookies up to the next line break, so they must fit on one line.
    head =
        std::string(kHeadAnswered) + "\n" + std::to_string(response.status) + "\n" + response.cookies + "\n";
  } catch (const platform::HttpTooLarge& e) {
    // Handled ahead of std::exception so that an oversized answer keeps its own kind and exit
    // code.
    head = std::string(kHeadTooLarge) + "\n" + e.what();
    code = kFetchTooLarge;
  } catch (const std::exception& e) {
    head = std::string(kHeadFailed) + "\n" + e.what();
    code = kFetchFailed;
  }
  // A head that cannot be written overrides the outcome, even a successful one, because the reader
  // would have nothing to go by.
  return writeHead(request.headFile, head) ? code : kFetchNoHead;
}

}  // namespace

std::vector<std::wstring> FetchArguments(const FetchRequest& request) {
  return {toWide(request.url), std::to_wstring(request.timeoutMs), std::to_wstring(request.maxBytes),
          request.bodyFile, request.headFile};
}

int RunFetch(const std::vector<std::wstring>& arguments, const Fetcher& fetch) {
  const std::optional<FetchRequest> request = parseRequest(arguments);
  if (!request) return kFetchBadArguments;
  return fetchTo(*request, fetch);
}

std::optional<int> RunFetchIfAsked(const wchar_t* switchName, const Fetcher& fetch) {
  const std::vector<std::wstring> argv = SplitCommandLine(GetCommandLineW());
  // argv[0] is the program itself, so the switch is argv[1]. With the switch alone, the argument
  // list below is empty and RunFetch gives kFetchBadArguments.
  if (argv.size() < 2 || argv[1] != switchName) return std::nullopt;
  // Nothing to show: a fetch process that dies just ends, and the program
  // reports its exit code.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  const std::vector<std::wstring> arguments(argv.begin() + 2, argv.end());
  if (fetch) return RunFetch(arguments, fetch);
  // Created only once the switch has matched and no fetcher was given. The lambda borrows it by
  // reference, which holds because RunFetch returns before it goes.
  WinHttpClient client;
  return RunFetch(arguments, [&client](const std::string& url, std::uint32_t timeoutMs,
                                       std::uint64_t maxBytes, const platform::HttpBodySink& sink) {
    return client.getLimited(url, timeoutMs, maxBytes, sink);
  });
}

// The kind stays kNone for a head that is absent, unreadable, too large, of an unknown kind or
// without a proper status. For "answered\n200\na=1\n" the first split leaves "200\na=1\n", the
// second gives status 200 and the third the cookies "a=1".
FetchHead ReadFetchHead(const std::wstring& headFile) {
  FetchHead head;
  const std::optional<std::string> text = readSmallFile(headFile);
  if (!text) return head;
  const auto [kind, rest] = firstLine(*text);
  if (kind == kHeadAnswered) {
    const auto [status, afterStatus] = firstLine(rest);
    const std::optional<std::uint64_t> value = parseNumber(toWide(status), 999);
    // Returns before the kind is set, so a damaged status such as "1000" or an empty line does not
    // pass for an answer.
    if (!value) return head;
    head.kind = FetchHead::Kind::kAnswered;
    head.status = static_cast<int>(*value);
    head.cookies = firstLine(afterStatus).first;
  } else if (kind == kHeadFailed || kind == kHeadTooLarge) {
    head.kind = kind == kHeadFailed ? FetchHead::Kind::kFailed : FetchHead::Kind::kTooLarge;
    // Everything after the first line, so an error text of several lines stays whole.
    head.message = rest;
  }
  return head;
}

void ReadFetchBody(const std::wstring& bodyFile, const std::string& url, std::uint64_t maxBytes,
                   const platform::HttpBodySink& sink) {
  const UniqueHandle file(CreateFileW(bodyFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) throw platform::HttpError("cannot read the answer of " + url);
  std::uint64_t received = 0;
  std::string chunk(64 * 1024, '\0');
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr))
      throw platform::HttpError("cannot read the answer of " + url);
    if (got == 0) return;
    received += got;
    // Checked before the piece is handed on, so the sink gets no more than the limit, though it
    // may already hold earlier pieces when this throws. With a limit of 100000 and a file of
    // 150000 bytes, the first 65536 are delivered and the second read brings the count to 131072,
    // which throws.
    if (received > maxBytes)
      throw platform::HttpTooLarge("the answer of " + url + " is larger than " + std::to_string(maxBytes) +
                                   " bytes");
    sink(std::string_view(chunk.data(), got));
  }
}

}  // namespace fetchora::win32
