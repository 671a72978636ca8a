// The fetch process: the program's own image, started with kFetchSwitch,
// makes one GET and exits. The program thus never loads WinHTTP and what
// WinHTTP loads (the TLS and credential libraries); Win32Http starts one per
// request. It takes no mutex, makes no window and opens no database: the
// image's entry point hands over before anything else.
//
//   <image> --fetch URL TIMEOUT_MS MAX_BYTES BODY_FILE HEAD_FILE
//
// The body goes to BODY_FILE as it arrives; HEAD_FILE, written last, holds
// the outcome in UTF-8: "answered", the status and the cookies, one a line;
// or "failed" or "too-large" and the error's text. The exit code says the
// same (FetchExit).
//
// A copy still running after an update has replaced its image starts the
// new image as its fetch process: this command line, the head file and the
// exit codes stay as they are from one version to the next.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/streams.h"

namespace fetchora::win32 {

inline constexpr const wchar_t* kFetchSwitch = L"--fetch";

enum FetchExit : int {
  kFetchAnswered = 0,
  kFetchBadArguments = 2,
  kFetchFailed = 3,
  kFetchTooLarge = 4,
  kFetchNoHead = 5,  // the outcome could not be written
};

struct FetchRequest {
  std::string url;
  std::uint32_t timeoutMs = 0;
  std::uint64_t maxBytes = 0;
  std::wstring bodyFile, headFile;
};

// The request as the arguments that follow the switch.
std::vector<std::wstring> FetchArguments(const FetchRequest& request);

// One GET, as IHttpStreams::getLimited.
using Fetcher =
    std::function<platform::HttpResponse(const std::string& url, std::uint32_t timeoutMs,
                                         std::uint64_t maxBytes, const platform::HttpBodySink& sink)>;

// The fetch process's work, from the arguments that follow the switch;
// gives the exit code.
int RunFetch(const std::vector<std::wstring>& arguments, const Fetcher& fetch);

// When this process's first argument is `switchName`: runs the fetch (with
// `fetch`, WinHTTP when empty) and gives its exit code. Nothing otherwise.
// For the image's entry point, first of all.
std::optional<int> RunFetchIfAsked(const wchar_t* switchName = kFetchSwitch, const Fetcher& fetch = {});

// What a fetch process left in its head file.
struct FetchHead {
  enum class Kind { kNone, kAnswered, kFailed, kTooLarge };
  Kind kind = Kind::kNone;
  int status = 0;
  std::string cookies;
  std::string message;
};
FetchHead ReadFetchHead(const std::wstring& headFile);

// Hands the body file to `sink` piece by piece; throws HttpTooLarge past
// `maxBytes`, HttpError when it cannot be read.
void ReadFetchBody(const std::wstring& bodyFile, const std::string& url, std::uint64_t maxBytes,
                   const platform::HttpBodySink& sink);

}  // namespace fetchora::win32
