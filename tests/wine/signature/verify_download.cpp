// verify_download FILE PIN: prints "accepted" or "refused: <why>".
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "online/trusted_publisher.h"
#include "platform/win32/utf.h"
#include "platform/win32/win32_signature.h"

// Exit code 0 means that a verdict was printed, accepted or refused alike, so a caller must read
// stdout to tell them apart. Code 2 means wrong arguments or an unreadable file.
int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: verify_download FILE PIN\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read the file\n");
    return 2;
  }
  // The whole file is held in memory, because verify is given its bytes, not its path.
  std::stringstream bytes;
  bytes << in.rdbuf();
  try {
    fetchora::win32::WinTrustVerifier verifier(
        std::make_unique<fetchora::online::TrustedPublisher>(fetchora::win32::toUtf8(argv[2])));
    verifier.verify(bytes.str());
    std::printf("accepted\n");
  } catch (const fetchora::platform::SignatureError& e) {
    std::printf("refused: %s\n", e.what());
  }
  return 0;
}
