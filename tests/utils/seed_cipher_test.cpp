/*
 * Tests the SEED cipher in two layers: the raw 16-byte block functions against published vectors,
 * and the CBC functions with PKCS#5 padding against size limits, padding rules and OpenSSL as a
 * peer. The CBC calls return a byte count, the padded size when encrypting and the plaintext size
 * when decrypting, or -1 on refusal. Many output buffers are filled with a guard byte first, so a
 * write beyond the promised range shows up. The last group checks whether the setting, the
 * environment or the default supplies the JSON key.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/utils/OpenSslSeed.h"
#include "utils/SeedCipher.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes hex(const char* text) {
  Bytes out;
  // Two digits make one byte, so "5EBA" becomes 0x5E, 0xBA. An odd last digit is dropped because
  // the loop needs both characters.
  for (size_t i = 0; text[i] && text[i + 1]; i += 2)
    out.push_back(static_cast<unsigned char>(std::stoi(std::string(text + i, 2), nullptr, 16)));
  return out;
}

Bytes randomBytes(std::mt19937& rng, size_t n) {
  Bytes b(n);
  // Each draw supplies one byte, its low eight bits, so the data depends only on the seed and on
  // the order of the calls.
  for (unsigned char& c : b) c = static_cast<unsigned char>(rng());
  return b;
}

// The pointer refers to the vector's own storage and is valid only until the vector is resized
// beyond its capacity or destroyed.
char* chars(Bytes& b) { return reinterpret_cast<char*>(b.data()); }

TEST(SeedBlock, ReproducesThePublishedVectors) {
  const struct {
    const char *key, *plain, *cipher;
  } vectors[] = {
      {"00000000000000000000000000000000", "000102030405060708090A0B0C0D0E0F", "5EBAC6E0054E166819AFF1CC6D346CDB"},
      {"000102030405060708090A0B0C0D0E0F", "00000000000000000000000000000000", "C11F22F20140505084483597E4370F43"},
      {"4706480851E61BE85D74BFB3FD956185", "83A2F8A288641FB9A4E9A5CC2F131C7D", "EE54D13EBCAE706D226BC3142CD40D4A"},
      {"28DBC3BC49FFD87DCFA509B11D422BE7", "B41E6BE2EBA84A148E2EED84593C5EC7", "9B9B7BFCD1813CB95D0B3618F40F5122"},
  };
  for (const auto& v : vectors) {
    Bytes key = hex(v.key), block = hex(v.plain);
    // One schedule of 32 words serves both directions. Both block functions overwrite their input,
    // so decrypting the result must bring the plaintext back.
    unsigned long roundKeys[32];
    SeedRoundKey(roundKeys, key.data());
    SeedEncrypt(block.data(), roundKeys);
    EXPECT_EQ(block, hex(v.cipher)) << v.key;
    SeedDecrypt(block.data(), roundKeys);
    EXPECT_EQ(block, hex(v.plain)) << v.key;
  }
}

class SeedCbc : public ::testing::Test {
 protected:
  // The generator must stay declared before the key and the vector: members are initialised in
  // declaration order, and both of those draw from it.
  std::mt19937 m_rng{2024};
  Bytes m_key = randomBytes(m_rng, 16);
  Bytes m_iv = randomBytes(m_rng, 16);

  int encrypt(Bytes& plain, Bytes& out) {
    return utils::SEED_CBC_PKCS5_ENCRYPT(chars(m_key), chars(m_iv), chars(plain), static_cast<int>(plain.size()),
                                         chars(out));
  }
  // The length is passed apart from the vector's size, so a test can hand over a shortened or
  // invalid one.
  int decrypt(Bytes& cipher, int length, Bytes& out) {
    return utils::SEED_CBC_PKCS5_DECRYPT(chars(m_key), chars(m_iv), chars(cipher), length, chars(out));
  }
};

constexpr unsigned char kGuard = 0xA5;

TEST_F(SeedCbc, OutputIsTheInputPaddedToTheNextWholeBlock) {
  // Padding is added even when the input fills its last block, so 15 bytes give 16 but 16 give 32.
  // The last pair is the largest input encryption accepts: 10239 bytes and one byte of padding.
  const std::pair<int, int> sizes[] = {{0, 16},  {1, 16},    {15, 16},       {16, 32},
                                       {17, 32}, {100, 112}, {10224, 10240}, {10239, 10240}};
  for (const auto& s : sizes) {
    Bytes plain = randomBytes(m_rng, static_cast<size_t>(s.first));
    Bytes out(static_cast<size_t>(s.second) + 16, kGuard);
    ASSERT_EQ(encrypt(plain, out), s.second) << s.first;
    for (size_t i = static_cast<size_t>(s.second); i < out.size(); ++i) ASSERT_EQ(out[i], kGuard) << s.first;
  }
}

TEST_F(SeedCbc, RoundTripKeepsThePaddingBytesInTheOutput) {
  for (int length = 0; length <= 100; ++length) {
    Bytes plain = randomBytes(m_rng, static_cast<size_t>(length));
    Bytes cipher(static_cast<size_t>(length) + 16);
    const int n = encrypt(plain, cipher);
    ASSERT_EQ(n % 16, 0);
    // The buffer is sized from n, not from the text length, because decryption writes the padding
    // as well.
    Bytes back(static_cast<size_t>(n) + 16, kGuard);
    ASSERT_EQ(decrypt(cipher, n, back), length);
    // The padding length is between 1 and 16 and is also the value of each padding byte: 100 bytes
    // of text give n = 112 and twelve bytes of value 12.
    const int pad = n - length;
    for (int i = 0; i < length; ++i) ASSERT_EQ(back[i], plain[i]);
    for (int i = length; i < n; ++i) ASSERT_EQ(back[i], pad) << length;
    for (size_t i = static_cast<size_t>(n); i < back.size(); ++i) ASSERT_EQ(back[i], kGuard);
  }
}

TEST_F(SeedCbc, WorksInPlace) {
  Bytes plain = randomBytes(m_rng, 70);
  Bytes buffer = plain;
  // 70 bytes pad to 80, and that room must exist before the buffer is encrypted onto itself.
  buffer.resize(80);
  Bytes separate(80);
  Bytes copy = plain;
  ASSERT_EQ(encrypt(copy, separate), 80);
  ASSERT_EQ(utils::SEED_CBC_PKCS5_ENCRYPT(chars(m_key), chars(m_iv), chars(buffer), 70, chars(buffer)), 80);
  EXPECT_EQ(buffer, separate);
  // In CBC each ciphertext block is still needed to decrypt the one after it, so working in place
  // succeeds only if it is kept before being overwritten.
  ASSERT_EQ(decrypt(buffer, 80, buffer), 70);
  EXPECT_TRUE(std::equal(plain.begin(), plain.end(), buffer.begin()));
}

TEST_F(SeedCbc, EncryptionRefusesInputItsLimitCannotHold) {
  // 10240 is a whole number of blocks but would need another 16 bytes of padding, making 10256. A
  // refusal must also leave the output untouched.
  for (int length : {10240, 10241, 20000, -1}) {
    Bytes plain(20000, 1);
    Bytes out(20016, kGuard);
    EXPECT_EQ(utils::SEED_CBC_PKCS5_ENCRYPT(chars(m_key), chars(m_iv), chars(plain), length, chars(out)), -1) << length;
    EXPECT_EQ(out, Bytes(20016, kGuard)) << length;
  }
}

TEST_F(SeedCbc, DecryptionRefusesBadLengths) {
  Bytes cipher = randomBytes(m_rng, 102416 + 16);
  // Padded text has at least one block, so 0 is refused. 102416 is a multiple of 16 and fails only
  // for its size, one block above the largest accepted body of 102400.
  for (int length : {0, 1, 15, 17, 100, 102401, 102416, -16}) {
    Bytes out(cipher.size(), kGuard);
    EXPECT_EQ(decrypt(cipher, length, out), -1) << length;
    EXPECT_EQ(out, Bytes(cipher.size(), kGuard)) << length;
  }
}

// A body whose last plaintext block ends in tail: encrypt tail-ended data, then drop the padding
// block, which leaves the chosen bytes at the end of the plaintext.
TEST_F(SeedCbc, DecryptionChecksThePadding) {
  // The last byte gives the number of padding bytes, and all of them must hold that number. 0x02
  // 0x02 leaves 32 - 2 = 30, while 0x03 0x02 fails because the byte before the last is not 2. 0x00
  // and 0x11 lie outside the range 1 to 16.
  const struct {
    std::string tail;
    int expected;  // plaintext length, or -1
  } cases[] = {
      {std::string("\x01", 1), 31},
      {std::string("\x02\x02", 2), 30},
      {std::string(16, '\x10'), 16},
      {std::string("\x00", 1), -1},
      {std::string("\x11", 1), -1},
      {std::string("\xff", 1), -1},
      {std::string("\x03\x02", 2), -1},
      {std::string("\x01\x03\x03", 3), -1},
      {std::string("\x02") + std::string(15, '\x10'), -1},
  };
  for (const auto& c : cases) {
    Bytes plain = randomBytes(m_rng, 32);
    std::memcpy(plain.data() + 32 - c.tail.size(), c.tail.data(), c.tail.size());
    Bytes cipher(48);
    ASSERT_EQ(encrypt(plain, cipher), 48);
    Bytes out(64, kGuard);
    EXPECT_EQ(decrypt(cipher, 32, out), c.expected);
    for (size_t i = 32; i < out.size(); ++i) ASSERT_EQ(out[i], kGuard);
    // This holds for the refused cases too: the decrypted bytes are in the output even when the
    // result is -1, so only the return value tells whether they count.
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), out.begin()));
  }
}

TEST_F(SeedCbc, DecryptsTheLargestAcceptedBody) {
  carom_test::OpenSslSeed peer;
  ASSERT_TRUE(peer.ok());
  // The body comes from the peer because our encryption accepts no more than 10239 bytes. One byte
  // of padding brings 102399 to exactly 102400.
  Bytes plain = randomBytes(m_rng, 102399);
  Bytes cipher;
  ASSERT_TRUE(peer.encrypt(m_key.data(), m_iv.data(), plain.data(), static_cast<int>(plain.size()), cipher));
  ASSERT_EQ(cipher.size(), 102400u);
  Bytes out(102400 + 16, kGuard);
  ASSERT_EQ(decrypt(cipher, 102400, out), 102399);
  EXPECT_TRUE(std::equal(plain.begin(), plain.end(), out.begin()));
  EXPECT_EQ(out[102399], 1);
  EXPECT_EQ(out[102400], kGuard);
}

// OpenSSL's SEED-CBC is an independent implementation: each side must read what the other wrote,
// and a ciphertext with the same key and vector must match byte for byte.
TEST(SeedCbcPeer, AgreesWithOpenSsl) {
  carom_test::OpenSslSeed peer;
  ASSERT_TRUE(peer.ok()) << "OpenSSL's legacy provider with SEED-CBC is required";
  std::mt19937 rng(77);
  std::vector<int> lengths;
  // The run from 0 to 100 meets each remainder modulo 16 several times; the longer sizes go up to
  // the encryption limit.
  for (int n = 0; n <= 100; ++n) lengths.push_back(n);
  for (int n : {1000, 2048, 4095, 4096, 8191, 10224, 10239}) lengths.push_back(n);
  for (int length : lengths) {
    Bytes key = randomBytes(rng, 16), iv = randomBytes(rng, 16), plain = randomBytes(rng, static_cast<size_t>(length));

    Bytes ours(static_cast<size_t>(length) + 16);
    const int n = utils::SEED_CBC_PKCS5_ENCRYPT(chars(key), chars(iv), chars(plain), length, chars(ours));
    ASSERT_GT(n, 0);
    ours.resize(static_cast<size_t>(n));
    Bytes theirs;
    ASSERT_TRUE(peer.encrypt(key.data(), iv.data(), plain.data(), length, theirs));
    ASSERT_EQ(ours, theirs) << length;

    Bytes opened;
    ASSERT_TRUE(peer.decrypt(key.data(), iv.data(), ours.data(), n, opened)) << length;
    ASSERT_EQ(opened, plain) << length;

    Bytes back(static_cast<size_t>(n));
    ASSERT_EQ(utils::SEED_CBC_PKCS5_DECRYPT(chars(key), chars(iv), chars(theirs), n, chars(back)), length);
    ASSERT_TRUE(std::equal(plain.begin(), plain.end(), back.begin())) << length;
  }
}

// On random bodies (most with broken padding) both sides accept exactly the same ones.
TEST(SeedCbcPeer, AcceptsTheSamePaddingAsOpenSsl) {
  carom_test::OpenSslSeed peer;
  ASSERT_TRUE(peer.ok());
  std::mt19937 rng(9);
  int accepted = 0;
  for (int i = 0; i < 20000; ++i) {
    Bytes key = randomBytes(rng, 16), iv = randomBytes(rng, 16);
    // The bodies take one, two and three blocks in turn, so no length is refused for being off a
    // block boundary.
    Bytes cipher = randomBytes(rng, 16 * (1 + i % 3));
    const int length = static_cast<int>(cipher.size());
    Bytes ours(cipher.size());
    const int n = utils::SEED_CBC_PKCS5_DECRYPT(chars(key), chars(iv), chars(cipher), length, chars(ours));
    Bytes theirs;
    const bool ok = peer.decrypt(key.data(), iv.data(), cipher.data(), length, theirs);
    // Zero counts as accepted: a single block of sixteen 0x10 bytes is valid padding around an
    // empty text.
    ASSERT_EQ(n >= 0, ok) << i;
    if (ok) {
      ++accepted;
      ASSERT_EQ(n, static_cast<int>(theirs.size()));
      ASSERT_TRUE(std::equal(theirs.begin(), theirs.end(), ours.begin()));
    }
  }
  EXPECT_GT(accepted, 0);  // about 1 in 256 bodies ends in a valid single 0x01
}

class JsonKey : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("FERROLIN_JSON_KEY");
    // An empty setting means that none is set, which uncovers the environment value or the
    // default.
    utils::setJsonCipherKey("");
  }
  // The environment and the setting belong to the process and outlive a test, so they are reset
  // afterwards as well.
  void TearDown() override { SetUp(); }
};

TEST_F(JsonKey, DefaultsToTheServerKey) { EXPECT_EQ(utils::jsonCipherKey(), "5830167249958316"); }

TEST_F(JsonKey, EnvironmentAndSettingOverrideIt) {
  setenv("FERROLIN_JSON_KEY", "ABCDEFGHIJKLMNOP", 1);
  EXPECT_EQ(utils::jsonCipherKey(), "ABCDEFGHIJKLMNOP");
  EXPECT_TRUE(utils::setJsonCipherKey("0123456789abcdef"));
  EXPECT_EQ(utils::jsonCipherKey(), "0123456789abcdef");
  // Clearing the setting does not bring back the default here, because the environment value is
  // still present and ranks above it.
  EXPECT_TRUE(utils::setJsonCipherKey(""));
  EXPECT_EQ(utils::jsonCipherKey(), "ABCDEFGHIJKLMNOP");
}

TEST_F(JsonKey, IgnoresValuesOfTheWrongLength) {
  // The lengths are 5, 15, 17 and 32, all different from the required 16. A bad environment value
  // is passed over in silence, whereas a bad setting is reported with false.
  for (const char* bad : {"short", "0123456789abcde", "0123456789abcdefX", "0123456789abcdef0123456789abcdef"}) {
    SCOPED_TRACE(bad);
    setenv("FERROLIN_JSON_KEY", bad, 1);
    EXPECT_EQ(utils::jsonCipherKey(), "5830167249958316");
    EXPECT_FALSE(utils::setJsonCipherKey(bad));
    EXPECT_EQ(utils::jsonCipherKey(), "5830167249958316");
  }
}

}  // namespace
