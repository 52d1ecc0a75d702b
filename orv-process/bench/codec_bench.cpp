// Throughput of the digest and the codec on snapshot-sized inputs, against
// OpenSSL's SHA-256 and a plain copy as reference points.
#include <openssl/sha.h>

#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "orv/process/base64.hpp"
#include "orv/process/sha256.hpp"

namespace {

// The pattern is the same on every run. Because 131 is odd, 256 consecutive bytes are all
// different: 17, 148, 23 and so on.
std::vector<std::uint8_t> input(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = std::uint8_t(i * 131 + 17);
  return bytes;
}

void BM_Sha256(benchmark::State& state) {
  // Built before the loop, so filling the buffer is not timed.
  const auto bytes = input(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(orv_process::sha256(bytes));
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_Sha256OpenSsl(benchmark::State& state) {
  const auto bytes = input(state.range(0));
  std::uint8_t digest[32];
  for (auto _ : state) benchmark::DoNotOptimize(SHA256(bytes.data(), bytes.size(), digest));
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_Base64Encode(benchmark::State& state) {
  const auto bytes = input(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(orv_process::base64_encode(bytes));
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_Base64Decode(benchmark::State& state) {
  const std::string text = orv_process::base64_encode(input(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(orv_process::base64_decode(text));
  // Counts characters read, not bytes produced: 4 MiB of input encodes to 5592408 characters, so
  // this rate is not directly comparable with the encoder's.
  state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_Memcpy(benchmark::State& state) {
  const auto bytes = input(state.range(0));
  std::vector<std::uint8_t> copy(bytes.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    // Nothing reads the copy, so without this the compiler could drop the memcpy.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

constexpr std::int64_t kSnapshot = 4 << 20;

}  // namespace

// A 64-byte message still needs a second block for its padding, so the small size shows the fixed
// cost that the large one hides.
BENCHMARK(BM_Sha256)->Arg(64)->Arg(kSnapshot);
BENCHMARK(BM_Sha256OpenSsl)->Arg(64)->Arg(kSnapshot);
BENCHMARK(BM_Base64Encode)->Arg(kSnapshot);
BENCHMARK(BM_Base64Decode)->Arg(kSnapshot);
BENCHMARK(BM_Memcpy)->Arg(kSnapshot);
