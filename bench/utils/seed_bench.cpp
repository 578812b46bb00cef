// SEED-CBC with PKCS#5 padding over a 10 KB body (the largest the encryptor takes), ours and
// OpenSSL's. Each call includes the key schedule, as the game's JSON path does.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "tests/utils/OpenSslSeed.h"
#include "utils/SeedCipher.h"

namespace {

// One byte short of a whole number of blocks, so a single padding byte completes the 640th 16-byte
// block.
constexpr int kPlain = utils::kSeedEncryptMaxLength;  // 10239 bytes -> 10240 encrypted

// Inputs shared by the four benchmarks. The generator has a fixed seed, so key, IV and body are
// the same in each run and timings can be compared.
struct Fixture {
  std::vector<unsigned char> key, iv, plain, cipher;
  Fixture() {
    std::mt19937 rng(1);
    auto fill = [&rng](std::vector<unsigned char>& v, size_t n) {
      v.resize(n);
      for (auto& c : v) c = static_cast<unsigned char>(rng());
    };
    fill(key, 16);
    fill(iv, 16);
    fill(plain, kPlain);
    // PKCS#5 padding adds 1 to 16 bytes, so 16 spare bytes are enough for any length.
    cipher.resize(kPlain + 16);
    const int n = utils::SEED_CBC_PKCS5_ENCRYPT(reinterpret_cast<char*>(key.data()), reinterpret_cast<char*>(iv.data()),
                                                reinterpret_cast<const char*>(plain.data()), kPlain,
                                                reinterpret_cast<char*>(cipher.data()));
    // Cut to the length actually written, because the decrypt benchmarks pass cipher.size() as
    // their input length.
    cipher.resize(static_cast<size_t>(n));
  }
};

// Built on first use, which falls before the timed loop of whichever benchmark runs first.
Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_Ours_Encrypt(benchmark::State& state) {
  Fixture& f = fixture();
  std::vector<char> out(kPlain + 16);
  for (auto _ : state) {
    int n = utils::SEED_CBC_PKCS5_ENCRYPT(reinterpret_cast<char*>(f.key.data()), reinterpret_cast<char*>(f.iv.data()),
                                          reinterpret_cast<const char*>(f.plain.data()), kPlain, out.data());
    // Together with the memory clobber below, this keeps the compiler from dropping a call whose
    // output nobody reads.
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  // Throughput counts the 10239 plain bytes; the decrypt benchmarks count the 10240 encrypted
  // ones.
  state.SetBytesProcessed(int64_t(state.iterations()) * kPlain);
}

void BM_Ours_Decrypt(benchmark::State& state) {
  Fixture& f = fixture();
  std::vector<char> out(f.cipher.size());
  for (auto _ : state) {
    int n = utils::SEED_CBC_PKCS5_DECRYPT(reinterpret_cast<char*>(f.key.data()), reinterpret_cast<char*>(f.iv.data()),
                                          reinterpret_cast<const char*>(f.cipher.data()),
                                          static_cast<int>(f.cipher.size()), out.data());
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.cipher.size()));
}

void BM_OpenSsl_Encrypt(benchmark::State& state) {
  Fixture& f = fixture();
  // Created outside the loop, so loading the provider is not timed. Without SEED the benchmark
  // reports an error and the others still run.
  carom_test::OpenSslSeed peer;
  if (!peer.ok()) {
    state.SkipWithError("OpenSSL legacy provider with SEED-CBC not available");
    return;
  }
  std::vector<unsigned char> out;
  for (auto _ : state) {
    bool ok = peer.encrypt(f.key.data(), f.iv.data(), f.plain.data(), kPlain, out);
    benchmark::DoNotOptimize(ok);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kPlain);
}

void BM_OpenSsl_Decrypt(benchmark::State& state) {
  Fixture& f = fixture();
  carom_test::OpenSslSeed peer;
  if (!peer.ok()) {
    state.SkipWithError("OpenSSL legacy provider with SEED-CBC not available");
    return;
  }
  std::vector<unsigned char> out;
  for (auto _ : state) {
    // Decrypts the ciphertext our own encryptor made, so both decryptors work on identical bytes.
    bool ok = peer.decrypt(f.key.data(), f.iv.data(), f.cipher.data(), static_cast<int>(f.cipher.size()), out);
    benchmark::DoNotOptimize(ok);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.cipher.size()));
}

BENCHMARK(BM_Ours_Encrypt);
BENCHMARK(BM_OpenSsl_Encrypt);
BENCHMARK(BM_Ours_Decrypt);
BENCHMARK(BM_OpenSsl_Decrypt);

}  // namespace

BENCHMARK_MAIN();
