#include "utils/SeedCipher.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/base/Log.h"

namespace {

// ---- Tables ---------------------------------------------------------------------------------
// The two 8-bit S-boxes are affine maps of a power in GF(2^8) modulo x^8 + x^6 + x^5 + x + 1:
// S1(x) = A1 * x^247 + 0xA9 and S2(x) = A2 * x^251 + 0x38, where row i of a matrix is the mask
// of input bits that sum into output bit i. The four 32-bit tables fold each S-box output with
// the masks of the mixing step, so the G function is four look-ups. All built at compile time.

constexpr unsigned kFieldPoly = 0x163;
constexpr uint8_t kA1[8] = {0x14, 0x88, 0x21, 0x45, 0x42, 0x85, 0xfe, 0x8a};
constexpr uint8_t kA2[8] = {0x14, 0x42, 0x88, 0x8a, 0x21, 0xfe, 0x85, 0x45};
constexpr uint8_t kMask[4] = {0xfc, 0xf3, 0xcf, 0x3f};

constexpr uint8_t gfMul(unsigned a, unsigned b) {
  unsigned r = 0;
  while (b) {
    if (b & 1) r ^= a;
    b >>= 1;
    a <<= 1;
    if (a & 0x100) a ^= kFieldPoly;
  }
  return static_cast<uint8_t>(r);
}

constexpr uint8_t gfPow(uint8_t x, unsigned e) {
  uint8_t r = 1;
  uint8_t base = x;
  while (e) {
    if (e & 1) r = gfMul(r, base);
    base = gfMul(base, base);
    e >>= 1;
  }
  return r;
}

constexpr uint8_t parity(unsigned v) {
  v ^= v >> 4;
  v ^= v >> 2;
  v ^= v >> 1;
  return static_cast<uint8_t>(v & 1);
}

constexpr uint8_t affine(const uint8_t (&rows)[8], uint8_t v, uint8_t c) {
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i) r |= static_cast<uint8_t>(parity(rows[i] & v) << i);
  return static_cast<uint8_t>(r ^ c);
}

struct Tables {
  uint32_t ss[4][256];
};

constexpr Tables makeTables() {
  Tables t{};
  for (unsigned x = 0; x < 256; ++x) {
    const uint8_t s1 = affine(kA1, gfPow(static_cast<uint8_t>(x), 247), 0xA9);
    const uint8_t s2 = affine(kA2, gfPow(static_cast<uint8_t>(x), 251), 0x38);
    // Byte k of the G input (k = 0 lowest) goes through S1 when k is even, S2 when odd; its
    // contribution to output byte j (j = 0 lowest) is masked with kMask[(j + k) % 4].
    for (unsigned k = 0; k < 4; ++k) {
      const uint8_t s = (k % 2 == 0) ? s1 : s2;
      uint32_t word = 0;
      for (unsigned j = 0; j < 4; ++j) word |= uint32_t(s & kMask[(j + k) % 4]) << (8 * j);
      t.ss[k][x] = word;
    }
  }
  return t;
}

constexpr Tables kTables = makeTables();

// Key-schedule constants: the golden-ratio word rotated left by the round index.
constexpr uint32_t rotl32(uint32_t v, unsigned n) { return n ? (v << n) | (v >> (32 - n)) : v; }
constexpr uint32_t kc(unsigned i) { return rotl32(0x9e3779b9u, i); }

inline uint32_t G(uint32_t x) {
  return kTables.ss[0][x & 0xff] ^ kTables.ss[1][(x >> 8) & 0xff] ^ kTables.ss[2][(x >> 16) & 0xff] ^
         kTables.ss[3][x >> 24];
}

inline uint32_t load32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline void store32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

// The round function on the right half (r0, r1), xored into the left half.
inline void feistel(uint32_t& l0, uint32_t& l1, uint32_t r0, uint32_t r1, uint32_t k0, uint32_t k1) {
  uint32_t c = r0 ^ k0;
  uint32_t d = (r1 ^ k1) ^ c;
  d = G(d);
  c = G(c + d);
  d = G(d + c);
  c += d;
  l0 ^= c;
  l1 ^= d;
}

// 16 rounds; keys[2i], keys[2i+1] are round i's pair, walked forwards or backwards.
inline void crypt(unsigned char* block, const unsigned long* keys, bool decrypt) {
  uint32_t l0 = load32(block), l1 = load32(block + 4), r0 = load32(block + 8), r1 = load32(block + 12);
  for (int round = 0; round < 16; round += 2) {
    const int a = decrypt ? 15 - round : round;
    const int b = decrypt ? 14 - round : round + 1;
    feistel(l0, l1, r0, r1, uint32_t(keys[2 * a]), uint32_t(keys[2 * a + 1]));
    feistel(r0, r1, l0, l1, uint32_t(keys[2 * b]), uint32_t(keys[2 * b + 1]));
  }
  // The last round does not swap; undo the swap the unrolled pair above leaves out.
  store32(block, r0);
  store32(block + 4, r1);
  store32(block + 8, l0);
  store32(block + 12, l1);
}

inline void xor16(unsigned char* dst, const unsigned char* a) {
  for (int i = 0; i < 16; ++i) dst[i] ^= a[i];
}

}  // namespace

void SeedRoundKey(unsigned long* roundKeys, unsigned char* key) {
  uint32_t a = load32(key), b = load32(key + 4), c = load32(key + 8), d = load32(key + 12);
  for (unsigned i = 0; i < 16; ++i) {
    roundKeys[2 * i] = G(a + c - kc(i));
    roundKeys[2 * i + 1] = G(b - d + kc(i));
    if (i % 2 == 0) {  // A||B rotates right by 8 bits
      const uint32_t t = a;
      a = (a >> 8) | (b << 24);
      b = (b >> 8) | (t << 24);
    } else {  // C||D rotates left by 8 bits
      const uint32_t t = c;
      c = (c << 8) | (d >> 24);
      d = (d << 8) | (t >> 24);
    }
  }
}

void SeedEncrypt(unsigned char* block, unsigned long* roundKeys) { crypt(block, roundKeys, false); }

void SeedDecrypt(unsigned char* block, unsigned long* roundKeys) { crypt(block, roundKeys, true); }

namespace utils {

int SEED_CBC_PKCS5_ENCRYPT(char* key, char* iv, const char* src, int length, char* out) {
  if (length < 0 || length > kSeedEncryptMaxLength || !key || !iv || !out || (length > 0 && !src)) return -1;
  unsigned long keys[32];
  SeedRoundKey(keys, reinterpret_cast<unsigned char*>(key));

  const unsigned char* in = reinterpret_cast<const unsigned char*>(src);
  unsigned char* dst = reinterpret_cast<unsigned char*>(out);
  unsigned char chain[16];
  std::memcpy(chain, iv, 16);
  const int pad = 16 - length % 16;
  const int total = length + pad;
  unsigned char block[16];
  for (int off = 0; off < total; off += 16) {
    if (off + 16 <= length) {
      std::memcpy(block, in + off, 16);
    } else {
      const int have = length - off;  // 0..15: the tail, then the padding
      if (have > 0) std::memcpy(block, in + off, static_cast<size_t>(have));
      std::memset(block + have, pad, static_cast<size_t>(16 - have));
    }
    xor16(block, chain);
    SeedEncrypt(block, keys);
    std::memcpy(dst + off, block, 16);
    std::memcpy(chain, block, 16);
  }
  return total;
}

int SEED_CBC_PKCS5_DECRYPT(char* key, char* iv, const char* src, int length, char* out) {
  if (length <= 0 || length % 16 != 0 || length > kSeedDecryptMaxLength || !key || !iv || !src || !out) return -1;
  unsigned long keys[32];
  SeedRoundKey(keys, reinterpret_cast<unsigned char*>(key));

  const unsigned char* in = reinterpret_cast<const unsigned char*>(src);
  unsigned char* dst = reinterpret_cast<unsigned char*>(out);
  unsigned char chain[16];
  std::memcpy(chain, iv, 16);
  unsigned char block[16];
  unsigned char cipher[16];
  for (int off = 0; off < length; off += 16) {
    std::memcpy(cipher, in + off, 16);  // kept before out (possibly src) is overwritten
    std::memcpy(block, cipher, 16);
    SeedDecrypt(block, keys);
    xor16(block, chain);
    std::memcpy(dst + off, block, 16);
    std::memcpy(chain, cipher, 16);
  }
  const int pad = dst[length - 1];
  if (pad < 1 || pad > 16) return -1;
  for (int i = length - pad; i < length; ++i)
    if (dst[i] != pad) return -1;
  return length - pad;
}

namespace {

const char* const kDefaultJsonKey = "5830167249958316";
const char* const kJsonKeyEnv = "FERROLIN_JSON_KEY";

std::mutex& keyMutex() {
  static std::mutex m;
  return m;
}
std::string& keyOverride() {
  static std::string key;
  return key;
}

}  // namespace

std::string jsonCipherKey() {
  {
    std::lock_guard<std::mutex> lock(keyMutex());
    if (!keyOverride().empty()) return keyOverride();
  }
  if (const char* env = std::getenv(kJsonKeyEnv)) {
    if (std::strlen(env) == 16) return env;
    if (*env) engine::log("%s is not 16 characters; using the built-in key", kJsonKeyEnv);
  }
  return kDefaultJsonKey;
}

bool setJsonCipherKey(const std::string& key) {
  if (!key.empty() && key.size() != 16) return false;
  std::lock_guard<std::mutex> lock(keyMutex());
  keyOverride() = key;
  return true;
}

}  // namespace utils
