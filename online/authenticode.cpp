/*
 * Verifies that a program file carries one valid Authenticode signature by the configured
 * publisher and still has the content that was signed. The verifier reads the layout, parses the
 * PKCS#7 blob, checks the signature over the inner content, compares the signer's digests with the
 * publisher, and last hashes the file and compares the result with the digest in the signed
 * content. These steps form a chain: the carried digest means something only once the signature
 * over it holds. Failures are thrown as SignatureError, and a normal return means success. Builds
 * without OpenSSL refuse every file.
 */
#include "online/authenticode.h"

#ifdef FETCHORA_HAVE_OPENSSL

#include <openssl/crypto.h>
#include <openssl/objects.h>

#include "online/openssl_handles.h"
#include "online/pe_image.h"

namespace fetchora::online {

namespace {

constexpr const char* kSpcIndirectDataOid = "1.3.6.1.4.1.311.2.1.4";
constexpr const char* kSpcPeImageDataOid = "1.3.6.1.4.1.311.2.1.15";

// One DER element: where its content starts and how long it is.
struct DerElement {
  // Points into the buffer being parsed and owns nothing, so that buffer must outlive the element.
  const unsigned char* content = nullptr;
  long length = 0;
  int tag = 0;
  const unsigned char* end() const { return content + length; }
};

// Reads one constructed element and moves `at` behind it, so that repeated calls step through
// siblings. On a throw `at` is unchanged.
DerElement ReadElement(const unsigned char*& at, const unsigned char* limit) {
  DerElement e;
  int cls = 0;
  const unsigned char* p = at;
  const int r = ASN1_get_object(&p, &e.length, &e.tag, &cls, limit - at);
  // Bit 0x80 is how ASN1_get_object reports an error. Primitive elements are refused as well,
  // since the callers expect sequences.
  if ((r & 0x80) || (r & V_ASN1_CONSTRUCTED) == 0 || e.length > limit - p)
    throw SignatureError("the signed content is damaged");
  e.content = p;
  at = p + e.length;
  return e;
}

// Reads an object identifier and moves `at` past it whether or not it equals `oid`; only
// unreadable data throws.
bool IsObject(const unsigned char*& at, const unsigned char* limit, const char* oid) {
  const unsigned char* p = at;
  ossl::Object object(d2i_ASN1_OBJECT(nullptr, &p, limit - at));
  if (!object) throw SignatureError("the signed content is damaged");
  at = p;
  ossl::Object expected(OBJ_txt2obj(oid, 1));
  return OBJ_cmp(object.get(), expected.get()) == 0;
}

// The file digest that the signed content (SpcIndirectDataContent) carries.
struct CarriedDigest {
  const EVP_MD* algorithm = nullptr;
  std::string value;
};

// Expects two sequences in a row: the first begins with the content type, the second holds the
// digest algorithm followed by the digest.
CarriedDigest ReadCarriedDigest(const unsigned char* content, long length) {
  const unsigned char* at = content;
  const unsigned char* limit = content + length;
  const DerElement data = ReadElement(at, limit);  // SpcAttributeTypeAndOptionalValue
  const unsigned char* inner = data.content;
  if (!IsObject(inner, data.end(), kSpcPeImageDataOid))
    throw SignatureError("the signature is not for a program file");
  // The first ReadElement left `at` behind the type sequence, so this reads its neighbour.
  const DerElement digestInfo = ReadElement(at, limit);
  const unsigned char* p = digestInfo.content;
  ossl::Algorithm algorithm(d2i_X509_ALGOR(nullptr, &p, digestInfo.end() - p));
  // The algorithm's parse moved p on to the digest. If it failed, the digest stays null too, and
  // one check covers both.
  ossl::OctetString digest(algorithm ? d2i_ASN1_OCTET_STRING(nullptr, &p, digestInfo.end() - p) : nullptr);
  if (!digest) throw SignatureError("the signed content is damaged");
  const ASN1_OBJECT* oid = nullptr;
  X509_ALGOR_get0(&oid, nullptr, nullptr, algorithm.get());
  const int nid = OBJ_obj2nid(oid);
  // Older digests are refused: a file must be tied to its signature firmly.
  if (nid != NID_sha256 && nid != NID_sha384 && nid != NID_sha512)
    throw SignatureError("the signature uses a digest that is not accepted");
  return {EVP_get_digestbynid(nid),
          std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(digest.get())),
                      static_cast<std::size_t>(ASN1_STRING_length(digest.get())))};
}

std::string FileDigest(std::string_view file, const PeSignatureLayout& layout, const EVP_MD* algorithm) {
  ossl::DigestContext context(EVP_MD_CTX_new());
  if (!context || !EVP_DigestInit_ex(context.get(), algorithm, nullptr))
    throw SignatureError("the digest cannot be computed");
  // Only the listed ranges are hashed, in order, because embedding a signature changes parts of
  // the file itself.
  for (auto [begin, end] : AuthenticodeRanges(layout))
    EVP_DigestUpdate(context.get(), file.data() + begin, end - begin);
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_DigestFinal_ex(context.get(), out, &size);
  return std::string(reinterpret_cast<const char*>(out), size);
}

std::string Digest(const unsigned char* data, std::size_t size, const EVP_MD* algorithm) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!EVP_Digest(data, size, out, &length, algorithm, nullptr))
    throw SignatureError("the digest cannot be computed");
  return std::string(reinterpret_cast<const char*>(out), length);
}

// Digests the DER form of the whole certificate and, separately, of its public key. The key's
// digest stays the same when a certificate is renewed with the same key.
PublisherDigests DigestsOf(X509* certificate) {
  PublisherDigests d;
  unsigned char* der = nullptr;
  int length = i2d_X509(certificate, &der);
  if (length <= 0) throw SignatureError("the signer's certificate is damaged");
  d.certSha1 = Digest(der, static_cast<std::size_t>(length), EVP_sha1());
  d.certSha256 = Digest(der, static_cast<std::size_t>(length), EVP_sha256());
  OPENSSL_free(der);
  // A null pointer makes i2d allocate a new buffer; the old one has just been freed and must not
  // be written to.
  der = nullptr;
  length = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(certificate), &der);
  if (length <= 0) throw SignatureError("the signer's certificate is damaged");
  d.keySha256 = Digest(der, static_cast<std::size_t>(length), EVP_sha256());
  OPENSSL_free(der);
  return d;
}

ossl::Pkcs7 ParseSignature(std::string_view blob) {
  const auto* start = reinterpret_cast<const unsigned char*>(blob.data());
  const unsigned char* p = start;
  // d2i_PKCS7 moves p to the end of the structure, which is how the bytes after it are found
  // below.
  ossl::Pkcs7 p7(d2i_PKCS7(nullptr, &p, static_cast<long>(blob.size())));
  if (!p7 || !PKCS7_type_is_signed(p7.get()) || !p7->d.sign->contents)
    throw SignatureError("the signature is damaged");
  // Nothing may hide behind the signature but the zeros that align it.
  const std::string_view rest = blob.substr(static_cast<std::size_t>(p - start));
  if (rest.find_first_not_of('\0') != std::string_view::npos)
    throw SignatureError("the certificate table holds more than the signature");
  PKCS7* contents = p7->d.sign->contents;
  ossl::Object indirectData(OBJ_txt2obj(kSpcIndirectDataOid, 1));
  // OpenSSL keeps content of a type it does not know as a generic value in d.other, so its type is
  // checked before the sequence is read.
  if (OBJ_cmp(contents->type, indirectData.get()) != 0 || !contents->d.other ||
      contents->d.other->type != V_ASN1_SEQUENCE)
    throw SignatureError("the signature is not an Authenticode signature");
  // With several signers it would be unclear which one to compare with the publisher.
  if (sk_PKCS7_SIGNER_INFO_num(PKCS7_get_signer_info(p7.get())) != 1)
    throw SignatureError("the signature must have exactly one signer");
  return p7;
}

}  // namespace

// Takes the complete file in memory. An empty publisher is refused first, because there would be
// nothing to compare the signer with.
void AuthenticodeVerifier::verify(const std::string& fileBytes) {
  if (publisher_.empty()) throw SignatureError("no trusted publisher is configured");
  const PeSignatureLayout layout = ReadPeSignatureLayout(fileBytes);
  ossl::Pkcs7 p7 = ParseSignature(SignatureBlob(fileBytes, layout));

  // The signed bytes are the content of the SpcIndirectDataContent sequence.
  const ASN1_STRING* sequence = p7->d.sign->contents->d.other->value.sequence;
  const unsigned char* at = ASN1_STRING_get0_data(sequence);
  // Drops the sequence's own tag and length, which the signature does not cover. A sequence
  // starting with 30 4C loses these two bytes and leaves 76.
  const DerElement signedContent = ReadElement(at, at + ASN1_STRING_length(sequence));

  // A plain memory source makes PKCS7_verify copy it into a buffer of its
  // own that it does not free on every failure; a buffering filter in front
  // avoids that.
  ossl::BioChain content(BIO_new(BIO_f_buffer()));
  // The memory source does not copy the bytes, so p7, which owns them, must live until the
  // verification ends.
  BIO* memory = BIO_new_mem_buf(signedContent.content, static_cast<int>(signedContent.length));
  if (content && memory)
    BIO_push(content.get(), memory);
  else
    BIO_free(memory);
  // The certificate chain is not what is trusted here: the signer itself is
  // compared with the configured publisher below.
  if (!content ||
      PKCS7_verify(p7.get(), nullptr, nullptr, content.get(), nullptr, PKCS7_NOVERIFY | PKCS7_BINARY) != 1)
    throw SignatureError("the signature does not hold");

  // The certificates in this list still belong to p7.
  ossl::Certificates signers(PKCS7_get0_signers(p7.get(), nullptr, 0));
  if (!signers || sk_X509_num(signers.get()) != 1)
    throw SignatureError("the signer's certificate is missing");
  if (!publisher_.matches(DigestsOf(sk_X509_value(signers.get(), 0))))
    throw SignatureError("the file is not signed by the trusted publisher");

  // Read only after the signature and signer were accepted, since the digest is worth no more than
  // the signature over it.
  const CarriedDigest carried = ReadCarriedDigest(signedContent.content, signedContent.length);
  const std::string actual = FileDigest(fileBytes, layout, carried.algorithm);
  // Sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both.
  if (actual.size() != carried.value.size() ||
      CRYPTO_memcmp(actual.data(), carried.value.data(), actual.size()) != 0)
    throw SignatureError("the file was altered after it was signed");
}

std::unique_ptr<ISignatureVerifier> MakePublisherVerifier(const std::string& trustedPublisher) {
  return std::make_unique<AuthenticodeVerifier>(TrustedPublisher(trustedPublisher));
}

}  // namespace fetchora::online

#else

namespace fetchora::online {

// Throwing keeps a build without OpenSSL from passing a file unchecked.
void AuthenticodeVerifier::verify(const std::string&) {
  throw SignatureError("this build cannot check signatures");
}

std::unique_ptr<ISignatureVerifier> MakePublisherVerifier(const std::string& trustedPublisher) {
  return std::make_unique<AuthenticodeVerifier>(TrustedPublisher(trustedPublisher));
}

}  // namespace fetchora::online

#endif
