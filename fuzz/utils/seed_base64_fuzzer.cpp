// What the game-data client does with a server reply: base64 text in, SEED-CBC body out.
// The first 32 bytes pick the key and vector, the rest is the reply text. corpus/ holds inputs of
// that shape whose text is a genuine SEED-CBC body (made with OpenSSL) of 0 to 1000 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "utils/SeedCipher.h"
#include "utils/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char key[16] = {0}, iv[16] = {0};
  const size_t head = size < 32 ? size : 32;
  std::memcpy(key, data, head < 16 ? head : 16);
  if (head > 16) std::memcpy(iv, data + 16, head - 16);
  const std::string text(reinterpret_cast<const char*>(data) + head, size - head);

  const std::string body = base64_decode(text);
  if (body.size() > text.size()) std::abort();  // decoding never grows the text

  // An exact-size output: any write past the body lands outside it and ASan reports it.
  const int length = static_cast<int>(body.size() > 200000 ? 200000 : body.size());
  std::vector<char> out(static_cast<size_t>(length));
  const int n = utils::SEED_CBC_PKCS5_DECRYPT(key, iv, body.data(), length, out.data());
  if (n != -1) {
    if (length % 16 != 0 || length > utils::kSeedDecryptMaxLength || n < 0 || n > length - 1 || length - n > 16)
      std::abort();
    // A body that decrypts re-encrypts to itself when it is within the encryptor's limit.
    if (n <= utils::kSeedEncryptMaxLength) {
      std::vector<char> again(static_cast<size_t>(n) + 16);
      if (utils::SEED_CBC_PKCS5_ENCRYPT(key, iv, out.data(), n, again.data()) != length ||
          std::memcmp(again.data(), body.data(), static_cast<size_t>(length)) != 0)
        std::abort();
    }
  }
  return 0;
}
