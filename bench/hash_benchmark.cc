// SHA-1 and MD5: ours (base/metrics/sha1.h, base/metrics/md5.h) against the process's
// cryptographic library called directly, on the same bytes, side by side. Sizes run from a short
// identifier text (what Sha1Id64 and histogram name hashes see) to a 1 MiB buffer.

#include <benchmark/benchmark.h>
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>
#include <openssl/sha.h>

#include <random>
#include <string>

#include "base/metrics/md5.h"
#include "base/metrics/sha1.h"

namespace {

const std::string& Bytes() {
  static const std::string* const kBytes = [] {
    auto* bytes = new std::string(1 << 20, '\0');
    std::mt19937 random(2024);
    for (char& c : *bytes) c = static_cast<char>(random());
    return bytes;
  }();
  return *kBytes;
}

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_Sha1_Ours(benchmark::State& state) {
  const std::string& bytes = Bytes();
  uint8_t digest[base::kSha1Length];
  for (auto _ : state) {
    base::Sha1Digest(bytes.data(), static_cast<size_t>(state.range(0)), digest);
    benchmark::DoNotOptimize(digest);
  }
  SetBytes(state);
}

void BM_Sha1_Libcrypto(benchmark::State& state) {
  const std::string& bytes = Bytes();
  uint8_t digest[SHA_DIGEST_LENGTH];
  for (auto _ : state) {
    SHA_CTX context;
    SHA1_Init(&context);
    SHA1_Update(&context, bytes.data(), static_cast<size_t>(state.range(0)));
    SHA1_Final(digest, &context);
    benchmark::DoNotOptimize(digest);
  }
  SetBytes(state);
}

void BM_Md5_Ours(benchmark::State& state) {
  const std::string& bytes = Bytes();
  for (auto _ : state) {
    base::Md5Context context;
    base::Md5Init(&context);
    base::Md5Update(&context, bytes.data(), static_cast<uint64_t>(state.range(0)));
    base::Md5Digest digest;
    base::Md5Final(&digest, &context);
    benchmark::DoNotOptimize(digest);
  }
  SetBytes(state);
}

void BM_Md5_Libcrypto(benchmark::State& state) {
  const std::string& bytes = Bytes();
  uint8_t digest[MD5_DIGEST_LENGTH];
  for (auto _ : state) {
    MD5_CTX context;
    MD5_Init(&context);
    MD5_Update(&context, bytes.data(), static_cast<size_t>(state.range(0)));
    MD5_Final(digest, &context);
    benchmark::DoNotOptimize(digest);
  }
  SetBytes(state);
}

// Each size runs ours, then the library's, so the two sides of a pair see the same machine load.
void Sizes(benchmark::internal::Benchmark* benchmark) {
  for (int64_t size : {24, 1024, 1 << 20}) benchmark->Arg(size);
}

BENCHMARK(BM_Sha1_Ours)->Apply(Sizes);
BENCHMARK(BM_Sha1_Libcrypto)->Apply(Sizes);
BENCHMARK(BM_Md5_Ours)->Apply(Sizes);
BENCHMARK(BM_Md5_Libcrypto)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
