#pragma once
// The SEED block cipher (128-bit block, 128-bit key), SEED in CBC mode with PKCS#5 padding, and
// the key the game uses for the JSON documents it exchanges with its game-data server.
#include <string>

// 32 round-key words (held in the low 32 bits of each entry) from a 16-byte key.
void SeedRoundKey(unsigned long* roundKeys, unsigned char* key);
// One 16-byte block in place.
void SeedEncrypt(unsigned char* block, unsigned long* roundKeys);
void SeedDecrypt(unsigned char* block, unsigned long* roundKeys);

namespace utils {

// Largest plaintext the encryptor takes (10240 bytes once padded) and largest ciphertext the
// decryptor takes; the game-data client sizes its buffers by these.
constexpr int kSeedEncryptMaxLength = 10239;
constexpr int kSeedDecryptMaxLength = 102400;

// Encrypts length bytes of src with a 16-byte key and 16-byte iv, padding with p bytes of value p
// (p = 16 - length % 16). Writes (length / 16 + 1) * 16 bytes to out and returns that count;
// -1 (nothing written) when length is negative or above kSeedEncryptMaxLength.
int SEED_CBC_PKCS5_ENCRYPT(char* key, char* iv, const char* src, int length, char* out);

// Decrypts length bytes of src into out (padding bytes included, so out takes length bytes) and
// returns the plaintext length without the padding. -1 when length is not a positive multiple of
// 16, is above kSeedDecryptMaxLength, or the last block does not end in n bytes of value n
// (1 <= n <= 16); out is then never written past length bytes. src and out may be the same.
int SEED_CBC_PKCS5_DECRYPT(char* key, char* iv, const char* src, int length, char* out);

// The 16-character key of the JSON documents shared with the game-data server. Taken, in order,
// from setJsonCipherKey(), the environment variable FERROLIN_JSON_KEY, else the built-in default
// the server is provisioned with. A value that is not exactly 16 characters is ignored. The key is
// never written to the log.
std::string jsonCipherKey();
// Overrides the key for this process (e.g. from the application's configuration); "" restores the
// environment/default lookup. Returns false, changing nothing, unless key is empty or 16 characters.
bool setJsonCipherKey(const std::string& key);

}  // namespace utils
