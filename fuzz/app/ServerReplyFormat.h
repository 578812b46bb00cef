#pragma once
// The envelope of the server-reply fuzzer's inputs, shared with the seed writer: the cipher
// settings the fuzzer gives the client, and the server's sealing (SEED-CBC, then base64).
#include <string>
#include <vector>

#include "utils/SeedCipher.h"
#include "utils/base64.h"

namespace serverreply {

inline const char* const kKey = "k3Y9vQ2wZ7mN4xB1";
inline const char* const kIv = "p8R2tL6sD0fH5jC3";

// Flags byte: bit 0 seals the texts in the harness, bits 1-2 pick the device's region.
constexpr unsigned char kSealFlag = 1;

// The sealed text, or the text itself when the cipher does not take it (too long).
inline std::string seal(const std::string& text) {
  if (text.size() > static_cast<size_t>(utils::kSeedEncryptMaxLength)) return text;
  std::string key = kKey, iv = kIv;
  std::vector<char> out(text.size() + 16);
  const int n = utils::SEED_CBC_PKCS5_ENCRYPT(&key[0], &iv[0], text.data(), static_cast<int>(text.size()), out.data());
  if (n <= 0) return text;
  return base64_encode(reinterpret_cast<const unsigned char*>(out.data()), static_cast<unsigned int>(n));
}

}  // namespace serverreply
