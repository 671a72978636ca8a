/*
 * Signs small program files with test publishers and checks that the verifier accepts the trusted
 * publisher's file and refuses altered or foreign ones. The helpers read the signature layout of a
 * file, either to build a damaged copy or to find the bytes whose change must be noticed. One
 * signed program is made for the whole suite, and the tests change only copies of it. Acceptance
 * means that verify returns; a refusal arrives as a SignatureError.
 */
#include "online/authenticode.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string_view>

#include "online/openssl_handles.h"
#include "online/pe_image.h"
#include "signed_fixtures.h"

namespace fetchora::online {
namespace {

using testing::MinimalPe;
using testing::TestPublisher;

// Writes the lowest byte first, as PE files store numbers: 0x12345678 becomes 78 56 34 12. The
// four bytes must already exist in b.
void Put32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The file with `bytes` (a multiple of eight) added inside its certificate
// table, behind the signature; the table is not covered by the file digest.
std::string WithBytesBehindTheSignature(std::string file, const std::string& bytes) {
  const PeSignatureLayout layout = ReadPeSignatureLayout(file);
  const auto size = static_cast<std::uint32_t>(layout.certTableSize + bytes.size());
  // The table's size is kept twice: in the header entry, four bytes behind the table's offset, and
  // at the start of the table itself. Both must grow by the same amount, so that the added bytes
  // count as part of the table and not as data after it.
  Put32(file, layout.certEntryOffset + 4, size);
  Put32(file, layout.certTableOffset, size);
  return file + bytes;
}

// Where, inside a signed file, the parts lie whose change must be refused.
struct ByteRange {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t size() const { return end - begin; }
  bool holds(std::size_t at) const { return at >= begin && at < end; }
};
struct SignedParts {
  ByteRange fileDigest;     // the file's SHA-256 inside the signed content
  ByteRange contentDigest;  // the content's SHA-256 among the signed attributes
  ByteRange signature;      // the signer's signature value
};

ByteRange Find(const std::string& file, std::string_view bytes) {
  const std::size_t at = file.find(bytes);
  // Gives an empty range when the bytes are missing or occur twice, since a second match would
  // leave open which place is meant. Searching again from at + 1 also finds overlapping matches.
  if (bytes.empty() || at == std::string::npos || file.find(bytes, at + 1) != std::string::npos) return {};
  return {at, at + bytes.size()};
}

// Only a view into the ASN.1 object, so it must not be used after that object is freed.
std::string_view View(const ASN1_STRING* s) {
  return {reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)),
          static_cast<std::size_t>(ASN1_STRING_length(s))};
}

// Computes the file's digest anew and looks for those bytes in the file, then takes the other two
// values from the parsed signature and looks for them the same way.
SignedParts LocateSignedParts(const std::string& file) {
  const PeSignatureLayout layout = ReadPeSignatureLayout(file);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  ossl::DigestContext context(EVP_MD_CTX_new());
  EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr);
  // The digest depends on the order of the bytes, so the ranges must be fed in just as they are
  // given.
  for (const auto& [begin, end] : AuthenticodeRanges(layout))
    EVP_DigestUpdate(context.get(), file.data() + begin, end - begin);
  EVP_DigestFinal_ex(context.get(), digest, &length);

  const std::string_view blob = SignatureBlob(file, layout);
  // d2i_PKCS7 moves the pointer it is given, so it gets one of its own.
  const auto* p = reinterpret_cast<const unsigned char*>(blob.data());
  ossl::Pkcs7 p7(d2i_PKCS7(nullptr, &p, static_cast<long>(blob.size())));
  // Three empty ranges, which the size checks in the calling test turn into a failure.
  if (!p7) return {};
  // The signer belongs to p7 and is valid only as long as p7 is. The result holds plain offsets,
  // so nothing in it points into p7 after the return.
  PKCS7_SIGNER_INFO* signer = sk_PKCS7_SIGNER_INFO_value(PKCS7_get_signer_info(p7.get()), 0);
  const ASN1_OCTET_STRING* contentDigest = PKCS7_digest_from_attributes(signer->auth_attr);
  return {Find(file, std::string_view(reinterpret_cast<const char*>(digest), length)),
          contentDigest ? Find(file, View(contentDigest)) : ByteRange{},
          Find(file, View(signer->enc_digest))};
}

class AuthenticodeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    publisher_ = new TestPublisher("Morvane Test Publisher");
    other_ = new TestPublisher("Someone Else");
    program_ = new std::string(publisher_->sign(MinimalPe("new program, version 15.12.01")));
  }
  static void TearDownTestSuite() {
    delete publisher_;
    delete other_;
    delete program_;
  }

  static void Verify(const std::string& file, const std::string& trusted) {
    AuthenticodeVerifier(TrustedPublisher(trusted)).verify(file);
  }

  static TestPublisher* publisher_;
  static TestPublisher* other_;
  static std::string* program_;
};

TestPublisher* AuthenticodeTest::publisher_ = nullptr;
TestPublisher* AuthenticodeTest::other_ = nullptr;
std::string* AuthenticodeTest::program_ = nullptr;

TEST_F(AuthenticodeTest, AcceptsTheTrustedPublisherByThumbprintOrKey) {
  std::string plainHex = publisher_->thumbprint();
  std::erase(plainHex, ':');
  // The last entry names two publishers, the wrong one first: one match anywhere in the list is
  // enough.
  for (const std::string& trusted : {publisher_->thumbprint(), plainHex, publisher_->keyDigest(),
                                     other_->thumbprint() + ";" + publisher_->keyDigest()}) {
    SCOPED_TRACE(trusted);
    EXPECT_NO_THROW(Verify(*program_, trusted));
  }
}

TEST_F(AuthenticodeTest, RefusesFilesThatAreNotTheTrustedPublishersUnalteredWork) {
  const std::string trusted = publisher_->thumbprint();
  std::string payloadChanged = *program_;
  payloadChanged[0x200] ^= 0x01;  // first byte of the section
  std::string headerChanged = *program_;
  // In this file the PE header starts at 0x40. Its 4-byte mark and the 20-byte file header come
  // before the optional header, so the byte changed is 64 + 4 + 20 + 40 = 128.
  headerChanged[0x40 + 4 + 20 + 40] ^= 0x01;  // operating-system version in the optional header
  std::string signatureChanged = *program_;
  // Forty bytes before the end lies inside the signature value, so the digests still match and
  // only the signature check can fail.
  signatureChanged[signatureChanged.size() - 40] ^= 0x01;
  // No size field is adjusted here, so the added text lies behind the certificate table, unlike in
  // the case with bytes hidden inside it.
  std::string dataAppended = *program_ + "appended code";

  struct Case {
    std::string file;
    std::string trusted;
    // A part of the expected message. A file refused for some other reason fails the test too.
    const char* reason;
  } cases[] = {
      {MinimalPe("new program, version 15.12.01"), trusted, "not signed"},
      {other_->sign(MinimalPe("new program, version 15.12.01")), trusted,
       "not signed by the trusted publisher"},
      {payloadChanged, trusted, "altered"},
      {headerChanged, trusted, "altered"},
      {signatureChanged, trusted, "signature does not hold"},
      {dataAppended, trusted, "not where a signature belongs"},
      {WithBytesBehindTheSignature(*program_, "hidden!!"), trusted, "holds more than the signature"},
      {*program_, "", "no trusted publisher"},
      {"just some text", trusted, "not a program file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    try {
      Verify(c.file, c.trusted);
      // Reached only when verify returned without throwing. The failure is recorded and the loop
      // goes on to the next case.
      ADD_FAILURE() << "accepted";
    } catch (const SignatureError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

TEST_F(AuthenticodeTest, HostileSignatureBytesAreRefusedOrHarmless) {
  const std::string trusted = publisher_->thumbprint();
  const SignedParts parts = LocateSignedParts(*program_);
  // 32 bytes is the length of a SHA-256 digest. A part that was not found has size 0 and stops the
  // test here, before the loop could pass without testing it.
  ASSERT_EQ(parts.fileDigest.size(), 32u);
  ASSERT_EQ(parts.contentDigest.size(), 32u);
  ASSERT_GE(parts.signature.size(), 256u);
  const std::size_t table = ReadPeSignatureLayout(*program_).certTableOffset;
  // Changes one byte at a time from the start of the certificate table to the end of the file,
  // each time in a fresh copy.
  for (std::size_t at = table; at < program_->size(); ++at) {
    std::string changed = *program_;
    // XOR with a value other than zero changes the byte whatever it was.
    changed[at] ^= 0x5A;
    const char* part = parts.fileDigest.holds(at)      ? "the file digest the signature covers"
                       : parts.contentDigest.holds(at) ? "the signed digest of the content"
                       : parts.signature.holds(at)     ? "the signature"
                                                       : nullptr;
    bool accepted = false;
    try {
      Verify(changed, trusted);
      // Only SignatureError is caught, so damaged bytes that make the parser throw anything else
      // fail the test.
      accepted = true;
    } catch (const SignatureError&) {
    }
    // Elsewhere a flip may land in bytes no check reads; here it must not.
    if (part && accepted) ADD_FAILURE() << "a changed byte at " << at << " in " << part << " was accepted";
  }
}

TEST(TrustedPublisherTest, IgnoresEntriesThatAreNoDigest) {
  EXPECT_TRUE(TrustedPublisher("").empty());
  // Neither entry counts: one is no hex number and the other is far too short. In the line below,
  // 40 hex digits make the 20 bytes of a SHA-1 thumbprint, which is kept although the entry before
  // it is dropped.
  EXPECT_TRUE(TrustedPublisher("Morvane; 12:34").empty());
  EXPECT_FALSE(TrustedPublisher("x, " + std::string(40, 'a')).empty());
}

}  // namespace
}  // namespace fetchora::online
