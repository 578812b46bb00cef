/*
 * Wraps OpenSSL's EVP interface so that a test can encrypt or decrypt a whole buffer with SEED-CBC
 * in one call. The constructor loads the providers, fetches the cipher and allocates one context.
 * Callers check ok() once; after that both directions go through run(), which sets the shared
 * context up afresh for each message.
 */
#pragma once
// OpenSSL's SEED-CBC (legacy provider) as an independent peer for our cipher. Tests and
// benchmarks only; the game never links OpenSSL.
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <string>
#include <vector>

namespace carom_test {

class OpenSslSeed {
 public:
  OpenSslSeed() {
    m_pLegacy = OSSL_PROVIDER_load(nullptr, "legacy");
    // Loading a provider explicitly stops OpenSSL from loading the default one by itself, so it is
    // requested here as well.
    m_pDefault = OSSL_PROVIDER_load(nullptr, "default");
    if (m_pLegacy) m_pCipher = EVP_CIPHER_fetch(nullptr, "SEED-CBC", nullptr);
    m_pCtx = EVP_CIPHER_CTX_new();
  }
  ~OpenSslSeed() {
    EVP_CIPHER_CTX_free(m_pCtx);
    EVP_CIPHER_free(m_pCipher);
    if (m_pDefault) OSSL_PROVIDER_unload(m_pDefault);
    if (m_pLegacy) OSSL_PROVIDER_unload(m_pLegacy);
  }
  OpenSslSeed(const OpenSslSeed&) = delete;
  OpenSslSeed& operator=(const OpenSslSeed&) = delete;

  bool ok() const { return m_pCipher && m_pCtx; }

  // CBC with PKCS#5 padding. False when OpenSSL refuses (e.g. bad padding on decryption).
  bool encrypt(const unsigned char* key, const unsigned char* iv, const unsigned char* in, int length,
               std::vector<unsigned char>& out) {
    return run(true, key, iv, in, length, out);
  }
  bool decrypt(const unsigned char* key, const unsigned char* iv, const unsigned char* in, int length,
               std::vector<unsigned char>& out) {
    return run(false, key, iv, in, length, out);
  }

 private:
  bool run(bool enc, const unsigned char* key, const unsigned char* iv, const unsigned char* in, int length,
           std::vector<unsigned char>& out) {
    // Padding adds at most 16 bytes, so 32 spare ones suffice. The final resize trims them:
    // encrypting 100 bytes gives n = 96 and tail = 16, hence 112. After a false return the buffer
    // keeps its enlarged size.
    out.assign(static_cast<size_t>(length) + 32, 0);
    int n = 0, tail = 0;
    if (EVP_CipherInit_ex2(m_pCtx, m_pCipher, key, iv, enc ? 1 : 0, nullptr) != 1) return false;
    if (EVP_CipherUpdate(m_pCtx, out.data(), &n, in, length) != 1) return false;
    if (EVP_CipherFinal_ex(m_pCtx, out.data() + n, &tail) != 1) return false;
    out.resize(static_cast<size_t>(n + tail));
    return true;
  }

  OSSL_PROVIDER* m_pLegacy = nullptr;
  OSSL_PROVIDER* m_pDefault = nullptr;
  EVP_CIPHER* m_pCipher = nullptr;
  EVP_CIPHER_CTX* m_pCtx = nullptr;
};

}  // namespace carom_test
