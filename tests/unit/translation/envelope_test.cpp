// Signing and envelope of the translation services, against vectors computed apart from this code
// (Python hashlib, hmac, json and the cryptography package's AESGCM).
#include "translation/envelope.h"

#include <gtest/gtest.h>

#include <set>

#include "translation/crypto.h"
#include "translation/service_error.h"
#include "translation/youdao_sign.h"

namespace qv {
namespace {

using Json = nlohmann::ordered_json;

// Up to 20 code points the text stays whole; beyond that it becomes the first ten, the count and
// the last ten. In the 21-letter case only "k" is lost. The last case has 35 code points but 39
// bytes, so counting bytes would give another number and another cut.
TEST(YoudaoSign, InputKeepsShortTextsAndCutsLongOnesByCodePoints) {
  const struct {
    std::string q, input;
  } cases[] = {
      {"", ""},
      {"abcdefghijklmnopqrst", "abcdefghijklmnopqrst"},     // 20: whole
      {"abcdefghijklmnopqrstu", "abcdefghij21lmnopqrstu"},  // 21: cut
      {"文件编辑视图插入格式工具表格窗口帮助设置选项", "文件编辑视图插入格式22表格窗口帮助设置选项"},
      {"Open the 文件 menu and choose Save As", "Open the 文35se Save As"},
  };
  for (const auto& c : cases) EXPECT_EQ(youdao_sign_input(c.q), c.input) << c.q;
}

TEST(YoudaoSign, MatchesFixedVectors) {
  const std::string salt = "1f0e2d3c-4b5a-4978-8695-a4b3c2d1e0f9";
  EXPECT_EQ(youdao_sign("app-key-1", "Hello World", salt, "1700000000", "secret-1"),
            "d7b69be055ed203b158e96124244e39643a6f4848275b31250a8cc090b4ec40b");
  // This text has 35 code points, so the vector also covers one that youdao_sign_input shortens.
  EXPECT_EQ(youdao_sign("app-key-1", "Open the 文件 menu and choose Save As", salt, "1700000000", "secret-1"),
            "bf5fb2f427207af1cbded3a0c750d69284c4af6f2890d603c878c9927424e939");
}

// The first two bootstrap keys return in the next test, where get_comm_secret must reach them from
// a Provisioning holding the same parts.
TEST(Envelope, SignatureAndBootstrapKeyMatchFixedVectors) {
  EXPECT_EQ(make_signature("eyJkYXRhIjoxfQ==", "shared-secret"),
            "d17fa7bac35676d4f9989b1a1defe11c703e048aa6147e05025a9026f8b8172c");
  EXPECT_EQ(derive_bootstrap_key("label-A", "machine-42", "s1", "8675309"), "c4678c4e7e6811239f0a1d4536af9214");
  EXPECT_EQ(derive_bootstrap_key("label-A", "machine-42", "", "8675309"), "1673d702694747dcf07acff0ceb54714");
  EXPECT_EQ(derive_bootstrap_key("label-A", "", "", "8675309"), "5e0f4fedaddf52f967492f4856f6422d");
}

// One Provisioning is filled field by field, so the order of the assignments matters: each step
// keeps the earlier fields and shows which of them the new one overrides.
TEST(Envelope, SharedSecretIsTheClientSecretElseTheBootstrapKeyElseNothing) {
  Provisioning p;
  p.proxy_client_id = "machine-42";
  EXPECT_EQ(get_comm_secret(p), "") << "nothing provisioned";
  p.proxy_bootstrap_label = "label-A";
  EXPECT_EQ(get_comm_secret(p), "") << "a label without any salt";
  p.proxy_default_salt = "8675309";
  EXPECT_EQ(get_comm_secret(p), "1673d702694747dcf07acff0ceb54714");
  p.proxy_bootstrap_salt = "s1";
  // The default salt is still set, so this shows that the bootstrap salt takes precedence over it.
  EXPECT_EQ(get_comm_secret(p), "c4678c4e7e6811239f0a1d4536af9214");
  p.proxy_client_secret = "client-secret";
  EXPECT_EQ(get_comm_secret(p), "client-secret");
}

// The text mixes Chinese, an emoji beyond 16 bits, a line break and quotes to reach the different
// JSON escapes. ordered_json keeps the insertion order, on which the expected plaintext and the
// sealed vector depend.
Json sample_record() {
  return Json{{"q", "保存 file 😀\n\"x\""},  {"from", "en"}, {"to", "zh-CHS"},
              {"domain", "general"},        {"mc", ""},     {"ts", 1700000000},
              {"nonce", "0123456789abcdef"}};
}

TEST(Envelope, PlaintextIsCompactAsciiJsonInRecordOrder) {
  EXPECT_EQ(envelope_plaintext(sample_record()),
            R"({"q":"\u4fdd\u5b58 file \ud83d\ude00\n\"x\"","from":"en","to":"zh-CHS","domain":"general",)"
            R"("mc":"","ts":1700000000,"nonce":"0123456789abcdef"})");
}

TEST(Envelope, SealsWithAFixedNonceAsExpectedAndOpensAgain) {
  std::string fixed;
  // Appends the bytes 0 to 11, the 12 bytes of a GCM nonce; std::string holds the leading zero
  // byte like any other.
  for (char c = 0; c < 12; ++c) fixed += c;
  const std::string envelope = encrypt_payload(sample_record(), "shared-secret", fixed);
  // The first 16 characters, "AAECAwQFBgcICQoL", are the base64 form of those 12 bytes: the nonce
  // stands in front.
  EXPECT_EQ(envelope,
            "AAECAwQFBgcICQoLP0k6R24yA1FY8Uk6hcSc8uqD06wvwcZvcb38S7tC2WCxclHOth7QAWsniKjWCv+uve//CFUHFi6fpBrDUDd7hsT8ld"
            "gTGPni4IeSlp8hyl+4WmQA8HPqh7M5YHWIovDhAITwRAvlaXpFCkMmJ4hQ54aPfl3i90v2lZjQQuPFDplL8A8xYhUvEQm3giNE9sgaHSU8"
            "jeTZL6iGDIMpIA==");
  EXPECT_EQ(decrypt_payload(envelope, "shared-secret"), sample_record());
}

TEST(Envelope, FreshNoncesMakeEveryEnvelopeDifferent) {
  const std::string a = encrypt_payload(sample_record(), "k"), b = encrypt_payload(sample_record(), "k");
  // Twelve bytes fill exactly 16 base64 characters, so this compares the two nonces and nothing
  // after them.
  EXPECT_NE(a.substr(0, 16), b.substr(0, 16));
  std::set<std::string> nonces;
  for (int i = 0; i < 50; ++i) {
    const std::string n = make_request_nonce();
    EXPECT_EQ(n.size(), 16u);
    EXPECT_EQ(n.find_first_not_of("0123456789abcdef"), std::string::npos) << n;
    nonces.insert(n);
  }
  EXPECT_EQ(nonces.size(), 50u);
  const std::string uuid = crypto::make_uuid4();
  ASSERT_EQ(uuid.size(), 36u);
  // In the 8-4-4-4-12 layout, index 14 holds the version digit and index 19 the variant, which is
  // 8, 9, a or b.
  EXPECT_EQ(uuid[14], '4');
  EXPECT_NE(std::string("89ab").find(uuid[19]), std::string::npos) << uuid;
}

TEST(Envelope, RejectsEveryDamagedEnvelopeWithAnError) {
  const std::string good = encrypt_payload(sample_record(), "shared-secret");
  std::string tampered_tag = crypto::base64_decode(good);
  // The decoded blob is a 12-byte nonce, a 16-byte tag, then the ciphertext, so byte 12 is the
  // first of the tag.
  tampered_tag[12] ^= 1;
  std::string tampered_text = crypto::base64_decode(good);
  tampered_text.back() ^= 1;
  // The short blob has 27 bytes, one less than nonce and tag need. The white-space case swaps the
  // last four characters for four blanks, so its length is still a multiple of 4 and the
  // characters themselves must be refused.
  const struct {
    const char* name;
    std::string envelope;
    std::string secret;
    const char* kind;
  } cases[] = {
      {"tampered tag", crypto::base64_encode(tampered_tag), "shared-secret", "EnvelopeError"},
      {"tampered ciphertext", crypto::base64_encode(tampered_text), "shared-secret", "EnvelopeError"},
      {"wrong secret", good, "other-secret", "EnvelopeError"},
      {"short blob", crypto::base64_encode(std::string(27, 'x')), "shared-secret", "EnvelopeError"},
      {"empty", "", "shared-secret", "EnvelopeError"},
      {"length not a multiple of 4", good.substr(1), "shared-secret", "EnvelopeError"},
      {"character outside the alphabet", "AAAA*AAA", "shared-secret", "EnvelopeError"},
      {"padding inside", "AA==AAAA", "shared-secret", "EnvelopeError"},
      {"white space", good.substr(0, good.size() - 4) + "    ", "shared-secret", "EnvelopeError"},
      {"URL-safe alphabet", "AAAA-_AA", "shared-secret", "EnvelopeError"},
      {"nonce and tag only", crypto::base64_encode(crypto::base64_decode(good).substr(0, 28)), "shared-secret",
       "EnvelopeError"},
  };
  for (const auto& c : cases) {
    try {
      decrypt_payload(c.envelope, c.secret);
      // Reached only when nothing was thrown; it records the failure and lets the remaining cases
      // run.
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const ServiceError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.name << ": " << e.what();
    }
  }
}

// Seals the plaintext by hand with the right key, so authentication succeeds and the error must
// come from the content: an array, text that is no JSON, and a string with a byte that is not
// UTF-8.
TEST(Envelope, OpensOnlyJsonObjects) {
  std::string fixed(12, '\7');
  for (const auto& [plaintext, kind] : {std::pair<std::string, std::string>{"[1,2]", "FormatError"},
                                        {"not json", "JSONDecodeError"},
                                        {"{\"q\":\"\xff\"}", "JSONDecodeError"}}) {
    std::string tag;
    // The AES key is the SHA-256 digest of the secret. The tag comes back separately and has to be
    // put between nonce and ciphertext below.
    const std::string ct = crypto::aes256gcm_seal(crypto::sha256("k"), fixed, plaintext, tag);
    try {
      decrypt_payload(crypto::base64_encode(fixed + tag + ct), "k");
      ADD_FAILURE() << plaintext << ": accepted";
    } catch (const ServiceError& e) {
      EXPECT_EQ(e.kind(), kind) << plaintext;
    }
  }
}

}  // namespace
}  // namespace qv
