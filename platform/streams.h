// Services for large transfers that a platform may offer beside its plain
// ones: a file written piece by piece, and an HTTP GET whose body arrives
// piece by piece and may not exceed a limit. Where a platform lacks them,
// the helpers below fall back on the plain forms (the whole body in memory,
// one write).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/http.h"

namespace fetchora::platform {

// A file written piece by piece; throws FileError.
class IFileWriter {
 public:
  virtual ~IFileWriter() = default;
  virtual void write(std::string_view bytes) = 0;
  // Flushes and closes the file; the writer is unusable afterwards.
  virtual void close() = 0;
};

class IFileStreams {
 public:
  virtual ~IFileStreams() = default;
  // Creates or empties `path` for writing piece by piece; throws FileError.
  virtual std::unique_ptr<IFileWriter> createFile(const std::string& path) = 0;
};

// A body longer than the caller allows.
class HttpTooLarge : public HttpError {
 public:
  using HttpError::HttpError;
};

// Takes a body piece by piece; may throw to end the transfer.
using HttpBodySink = std::function<void(std::string_view piece)>;

class IHttpStreams {
 public:
  virtual ~IHttpStreams() = default;
  // A GET whose body goes to `sink` as it arrives (the response's body
  // stays empty), whatever the status. A body longer than `maxBytes`,
  // announced or received, ends the transfer with HttpTooLarge.
  virtual HttpResponse getLimited(const std::string& url, std::uint32_t timeoutMs, std::uint64_t maxBytes,
                                  const HttpBodySink& sink) = 0;
};

// Keeps the pieces and writes the whole file at close().
class BufferedFileWriter : public IFileWriter {
 public:
  BufferedFileWriter(IFileSystem& files, std::string path) : files_(files), path_(std::move(path)) {
    files_.writeFile(path_, {});
  }
  void write(std::string_view bytes) override { bytes_.append(bytes); }
  void close() override { files_.writeFile(path_, bytes_); }

 private:
  IFileSystem& files_;
  std::string path_;
  std::string bytes_;
};

inline std::unique_ptr<IFileWriter> CreateFileWriter(IFileSystem& files, const std::string& path) {
  if (auto* streams = dynamic_cast<IFileStreams*>(&files)) return streams->createFile(path);
  return std::make_unique<BufferedFileWriter>(files, path);
}

inline HttpResponse GetLimited(IHttp& http, const std::string& url, std::uint32_t timeoutMs,
                               std::uint64_t maxBytes, const HttpBodySink& sink) {
  if (auto* streams = dynamic_cast<IHttpStreams*>(&http))
    return streams->getLimited(url, timeoutMs, maxBytes, sink);
  HttpResponse response = http.get(url, timeoutMs);
  if (response.body.size() > maxBytes) throw HttpTooLarge("the answer of " + url + " is too large");
  sink(response.body);
  response.body.clear();
  return response;
}

}  // namespace fetchora::platform
