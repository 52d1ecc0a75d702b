// A deterministic stand-in for libFuzzer where clang is not used: mutates the
// target's seed inputs (bit flips, boundary values in 32-bit fields, insertions,
// deletions, truncation, splices) and feeds every result to the entry point.
// Files named on the command line are replayed first, so a crash found by a
// long coverage-guided run can be checked here; with `--runs 0` only they
// run, which is how such a fuzzer drives this binary (one input per process).
// `--seeds-to DIR` writes the seed inputs as files, to start such a run from.
//
//   orv_fuzz_<target>_driver [--runs N] [--seed S] [--seeds-to DIR] [file...]

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "orv/base/number.hpp"
#include "orv/base/program_args.hpp"
#include "orv/base/program_input.hpp"
#include "orv/base/program_output.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Each target's entry file gives the well-formed inputs mutation starts from.
std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds();

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kInteresting[] = {0, 1, 2, 31, 32, 33, 255, 256, 257, 0x7FFFFFFF, 0xFFFFFFFF, 67108864};

Bytes mutate(Bytes input, std::mt19937& random, const std::vector<Bytes>& pool) {
  const int rounds = 1 + static_cast<int>(random() % 4);
  for (int r = 0; r < rounds; ++r) {
    const std::size_t at = input.empty() ? 0 : random() % input.size();
    switch (random() % 7) {
      case 0:
        if (!input.empty()) input[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        break;
      case 1:
        if (input.size() >= 4) {
          const std::uint32_t value = kInteresting[random() % std::size(kInteresting)];
          const std::size_t field = (at / 4) * 4 < input.size() - 3 ? (at / 4) * 4 : input.size() - 4;
          for (int s = 0; s < 4; ++s) input[field + s] = static_cast<std::uint8_t>(value >> (8 * s));
        }
        break;
      case 2:
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(random()));
        break;
      case 3:
        if (!input.empty()) input.erase(input.begin() + static_cast<std::ptrdiff_t>(at));
        break;
      case 4:
        input.resize(at);
        break;
      case 5: {
        const Bytes& other = pool[random() % pool.size()];
        if (!other.empty()) {
          const std::size_t from = random() % other.size();
          input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
        }
        break;
      }
      default:
        if (!input.empty()) input[at] = static_cast<std::uint8_t>(random());
        break;
    }
  }
  return input;
}

std::string usage_text(std::string_view program) {
  return "usage: " + std::string(program) + " [--runs N] [--seed S] [--seeds-to DIR] [file...]\n";
}

int write_seeds(std::string_view program, const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  int n = 0;
  for (const Bytes& seed : orv_fuzz_seeds()) {
    const std::filesystem::path file = folder / ("seed-" + std::to_string(n++));
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
    out.close();  // a full disk may refuse the buffered bytes only now
    if (!out) {
      std::fprintf(stderr, "%s: cannot write %s\n", std::string(program).c_str(), file.c_str());
      return 1;
    }
  }
  return 0;
}

int run_program(std::string_view program, int argc, char** argv) {
  static constexpr orv::OptionSpec kOptions[] = {{"--runs", true}, {"--seed", true}, {"--seeds-to", true}};
  const auto args = orv::read_program_args_or_status(program, usage_text(program), argc, argv, kOptions);
  if (!args) return args.error();
  unsigned long runs = 10000, seed = 1;
  std::optional<std::string> seeds_to;
  // Every option is checked before anything is written.
  for (const auto& [option, value] : args->options) {
    if (option == "--seeds-to") {
      // An empty name would write the seeds into the working folder.
      if (value.empty()) return orv::usage_error(program, "--seeds-to needs a value", usage_text(program));
      seeds_to = value;
      continue;
    }
    const auto number = orv::number::parse_int<unsigned long>(value);
    if (!number) return orv::usage_error(program, option + " takes a whole number, not " + value, usage_text(program));
    (option == "--runs" ? runs : seed) = *number;
  }
  if (seeds_to) return write_seeds(program, *seeds_to);
  const std::vector<std::string>& files = args->operands;
  for (const std::string& file : files) {
    const auto read = orv::read_program_input(file);
    if (!read) {
      std::fprintf(stderr, "%s: %s\n", std::string(program).c_str(), read.error().c_str());
      return 1;
    }
    const Bytes bytes(read->begin(), read->end());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  }
  if (runs == 0) return 0;
  std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
  std::vector<Bytes> pool = orv_fuzz_seeds();
  for (const Bytes& s : pool) LLVMFuzzerTestOneInput(s.data(), s.size());
  for (unsigned long i = 0; i < runs; ++i) {
    Bytes input = mutate(pool[random() % pool.size()], random, pool);
    LLVMFuzzerTestOneInput(input.data(), input.size());
    if (pool.size() < 64 && random() % 16 == 0) pool.push_back(std::move(input));
  }
  std::printf("{\"runs\": %lu, \"seed\": %lu}\n", runs, seed);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string name = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "orv_fuzz_driver";
  return orv::finish_output(name, run_program(name, argc, argv));
}
