/*
 * Checks the bytes of a downloaded file in three steps. ScratchFile puts them on disk, TrustState
 * runs WinVerifyTrust over that file and keeps the resulting state open, and the signer's
 * certificate found in that state is reduced to digests that must match the publisher's pins.
 * Every refusal is a thrown SignatureError; a normal return is the only sign of success. The state
 * uses both the loaded functions and the file, so it is built last and goes first.
 */
#include "platform/win32/win32_signature.h"

#include <windows.h>
// After windows.h:
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include "platform/win32/handles.h"
#include "platform/win32/utf.h"

namespace fetchora::win32 {

namespace {

using platform::SignatureError;

// The trust service's entry points, loaded when a file is checked: a
// system without them refuses every download.
struct TrustApi {
  using VerifyFn = LONG(WINAPI*)(HWND, GUID*, LPVOID);
  using ProvDataFn = CRYPT_PROVIDER_DATA*(WINAPI*)(HANDLE);
  using SignerFn = CRYPT_PROVIDER_SGNR*(WINAPI*)(CRYPT_PROVIDER_DATA*, DWORD, BOOL, DWORD);
  using HashFn = BOOL(WINAPI*)(LPCWSTR, DWORD, void*, const BYTE*, DWORD, BYTE*, DWORD*);
  using EncodeFn = BOOL(WINAPI*)(DWORD, LPCSTR, const void*, DWORD, PCRYPT_ENCODE_PARA, void*, DWORD*);

  // The function pointers below are good only while these two owners keep the libraries loaded.
  UniqueLibrary wintrust{LoadLibraryW(L"wintrust.dll")};
  UniqueLibrary crypt32{LoadLibraryW(L"crypt32.dll")};
  VerifyFn verify = nullptr;
  ProvDataFn provData = nullptr;
  SignerFn signer = nullptr;
  HashFn hash = nullptr;
  EncodeFn encode = nullptr;

  TrustApi() {
    // When the constructor throws, members already built are still destroyed, so a library that
    // did load is unloaded.
    if (!wintrust || !crypt32) throw SignatureError("this system has no trust service");
    load(wintrust.get(), "WinVerifyTrust", verify);
    load(wintrust.get(), "WTHelperProvDataFromStateData", provData);
    load(wintrust.get(), "WTHelperGetProvSignerFromChain", signer);
    load(crypt32.get(), "CryptHashCertificate2", hash);
    load(crypt32.get(), "CryptEncodeObjectEx", encode);
  }

  template <typename Fn>
  static void load(HMODULE module, const char* name, Fn& out) {
    out = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    if (!out) throw SignatureError(std::string("this system has no ") + name);
  }
};

// The downloaded bytes in a file of their own that goes when closed.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& bytes) {
    wchar_t folder[MAX_PATH + 1] = {};
    wchar_t name[MAX_PATH + 1] = {};
    // With 0 as its number, GetTempFileNameW picks an unused name and creates an empty file there;
    // CREATE_ALWAYS below then replaces that file.
    if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, L"fvt", 0, name))
      throw SignatureError("no scratch file for the check");
    path_ = name;
    // The file is deleted when its last handle closes, so handle_ has to stay open for the whole
    // check.
    handle_.reset(CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                              nullptr));
    if (!handle_) throw SignatureError("no scratch file for the check");
    DWORD written = 0;
    // Comparing with the full size also catches input too long for a DWORD: 5 GiB would be cut to
    // 1 GiB by the cast, and written would then differ from bytes.size().
    if (!WriteFile(handle_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size() || !FlushFileBuffers(handle_.get()))
      throw SignatureError("the scratch file of the check cannot be written");
    // Writing left the file pointer at the end; a reader of this handle has to start at the first
    // byte.
    SetFilePointer(handle_.get(), 0, nullptr, FILE_BEGIN);
  }
  HANDLE handle() const { return handle_.get(); }
  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
  UniqueHandle handle_;
};

// WinVerifyTrust's state, closed in every case.
class TrustState {
 public:
  TrustState(TrustApi& api, const ScratchFile& file) : api_(api) {
    fileInfo_.cbStruct = sizeof(fileInfo_);
    // The path and the handle are borrowed, so the ScratchFile must outlive this object.
    fileInfo_.pcwszFilePath = file.path().c_str();
    fileInfo_.hFile = file.handle();
    data_.cbStruct = sizeof(data_);
    data_.dwUIChoice = WTD_UI_NONE;
    // The publisher pin decides; no waits on revocation servers.
    data_.fdwRevocationChecks = WTD_REVOKE_NONE;
    data_.dwUnionChoice = WTD_CHOICE_FILE;
    data_.pFile = &fileInfo_;
    data_.dwStateAction = WTD_STATEACTION_VERIFY;
    // Keeps the check off the network: URLs are answered from the local cache only.
    data_.dwProvFlags = WTD_REVOCATION_CHECK_NONE | WTD_CACHE_ONLY_URL_RETRIEVAL;
    // INVALID_HANDLE_VALUE as the window tells the service that no user is there to ask. The call
    // stores its state handle in data_, where state() and the destructor find it.
    result_ = api_.verify(static_cast<HWND>(INVALID_HANDLE_VALUE), &action_, &data_);
  }
  ~TrustState() {
    // Closing takes the same action and data as the verification. It frees the provider data and
    // the certificates reached through state(), so no pointer to them may be kept longer.
    data_.dwStateAction = WTD_STATEACTION_CLOSE;
    api_.verify(static_cast<HWND>(INVALID_HANDLE_VALUE), &action_, &data_);
  }
  TrustState(const TrustState&) = delete;
  TrustState& operator=(const TrustState&) = delete;

  LONG result() const { return result_; }
  HANDLE state() const { return data_.hWVTStateData; }

 private:
  TrustApi& api_;
  GUID action_ = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  WINTRUST_FILE_INFO fileInfo_{};
  WINTRUST_DATA data_{};
  LONG result_ = 0;
};

std::string Hash(TrustApi& api, LPCWSTR algorithm, const BYTE* data, DWORD size) {
  BYTE digest[64] = {};
  // Goes in as the buffer's capacity and comes back as the digest's length: 20 bytes for SHA1, 32
  // for SHA256. The result is raw bytes, not hex text.
  DWORD length = sizeof(digest);
  if (!api.hash(algorithm, 0, nullptr, data, size, digest, &length))
    throw SignatureError("the signer's certificate cannot be hashed");
  return std::string(reinterpret_cast<const char*>(digest), length);
}

platform::PublisherDigests DigestsOf(TrustApi& api, PCCERT_CONTEXT cert) {
  platform::PublisherDigests d;
  d.certSha1 = Hash(api, L"SHA1", cert->pbCertEncoded, cert->cbCertEncoded);
  d.certSha256 = Hash(api, L"SHA256", cert->pbCertEncoded, cert->cbCertEncoded);
  BYTE* spki = nullptr;
  DWORD spkiSize = 0;
  // Encodes the public key alone, so a renewed certificate with the same key gives the same
  // keySha256.
  if (!api.encode(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, &cert->pCertInfo->SubjectPublicKeyInfo,
                  CRYPT_ENCODE_ALLOC_FLAG, nullptr, &spki, &spkiSize))
    throw SignatureError("the signer's key cannot be read");
  // The encoder allocated this buffer with LocalAlloc; the owner frees it even when Hash throws.
  LocalMemory owned(spki);
  d.keySha256 = Hash(api, L"SHA256", spki, spkiSize);
  return d;
}

// Results that still leave a signature that holds over an unaltered file:
// only the certificate chain is not one this computer trusts.
bool SignatureHolds(LONG result) {
  return result == ERROR_SUCCESS || result == CERT_E_UNTRUSTEDROOT || result == CERT_E_CHAINING;
}

}  // namespace

void WinTrustVerifier::verify(const std::string& fileBytes) {
  // Without a pin no file can pass, so this is settled before any library is loaded or file
  // written.
  if (!publisher_ || publisher_->empty()) throw SignatureError("no trusted publisher is set");
  TrustApi api;
  ScratchFile file(fileBytes);
  TrustState trust(api, file);
  if (!SignatureHolds(trust.result()))
    throw SignatureError("the signature does not hold (" + std::to_string(trust.result()) + ")");
  CRYPT_PROVIDER_DATA* provider = trust.state() ? api.provData(trust.state()) : nullptr;
  // Takes the first signer itself, not one of its countersigners. Element 0 of its chain is the
  // signer's own certificate, with the issuers after it.
  CRYPT_PROVIDER_SGNR* signer = provider ? api.signer(provider, 0, FALSE, 0) : nullptr;
  if (!signer || signer->csCertChain == 0 || !signer->pasCertChain || !signer->pasCertChain[0].pCert)
    throw SignatureError("the signer's certificate is missing");
  if (!publisher_->matches(DigestsOf(api, signer->pasCertChain[0].pCert)))
    throw SignatureError("the file is not signed by the trusted publisher");
}

}  // namespace fetchora::win32
