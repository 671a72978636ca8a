// OpenSSL objects owned by smart pointers.
#pragma once

#ifdef FETCHORA_HAVE_OPENSSL

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <memory>

namespace fetchora::online::ossl {

// Wraps OpenSSL's C release functions for `std::unique_ptr`, which calls the deleter only for a
// non-null pointer. The function is a template argument, so `BIO_free` (one BIO) and
// `BIO_free_all` (the whole chain) give two distinct handle types for the same object.
template <auto Free>
struct Deleter {
  template <typename T>
  void operator()(T* p) const {
    Free(p);
  }
};

using Pkcs7 = std::unique_ptr<PKCS7, Deleter<PKCS7_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO_free>>;
using BioChain = std::unique_ptr<BIO, Deleter<BIO_free_all>>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX_free>>;
using Object = std::unique_ptr<ASN1_OBJECT, Deleter<ASN1_OBJECT_free>>;
using Algorithm = std::unique_ptr<X509_ALGOR, Deleter<X509_ALGOR_free>>;
using OctetString = std::unique_ptr<ASN1_OCTET_STRING, Deleter<ASN1_OCTET_STRING_free>>;
// A list of certificates that does not own them.
struct CertificateListDeleter {
  // `sk_X509_free` releases the stack alone, so the certificates' owner must outlive the use of
  // this list.
  void operator()(STACK_OF(X509) * list) const { sk_X509_free(list); }
};
using Certificates = std::unique_ptr<STACK_OF(X509), CertificateListDeleter>;

}  // namespace fetchora::online::ossl

#endif
