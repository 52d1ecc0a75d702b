#pragma once
// Seeded damage to a well-formed input, for tests that a reader of outside
// input answers a value or its error whatever it is given: flipped and
// replaced bytes, runs cut out or doubled, the text cut short, 32-bit
// fields set to boundary values (lengths and counts past every limit),
// and tokens put in: the caller's own (field separators, openers of
// nesting, keywords), numbers past every integer type, invalid UTF-8 and
// NUL, singly or a few thousand times over for deep nesting. The same seed
// gives the same inputs, so a failing seed can be run alone.

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv::testing {

class Mutator {
 public:
  // `tokens` are the format's own pieces to put in beside the built-in
  // ones; no input grows past `max_size` bytes.
  explicit Mutator(std::uint64_t seed, std::vector<std::string> tokens = {}, std::size_t max_size = 1 << 16)
      : random_(seed), tokens_(std::move(tokens)), max_size_(max_size) {
    for (std::string_view token : kBuiltInTokens) tokens_.emplace_back(token);
  }

  // `input` with one to four damages.
  std::string operator()(std::string input) {
    const std::size_t rounds = 1 + below(4);
    for (std::size_t r = 0; r < rounds; ++r) damage(input);
    if (input.size() > max_size_) input.resize(max_size_);
    return input;
  }

  std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random_() % n); }

 private:
  static constexpr std::array<std::string_view, 16> kBuiltInTokens{{
      std::string_view("\0", 1), "\xFF", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82",
      "-1", "0", "4294967295", "4294967296", "18446744073709551616", "-9223372036854775809",
      "99999999999999999999999999999999999999999", "1e999", "\r\n", " ",
  }};
  static constexpr std::array<std::uint32_t, 10> kBoundaries{
      {0, 1, 255, 256, 65535, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE, 1u << 26}};

  void damage(std::string& input) {
    const std::size_t at = below(input.size() + 1);
    switch (below(9)) {
      case 0:
        if (at < input.size()) input[at] = static_cast<char>(input[at] ^ (1 << below(8)));
        break;
      case 1:
        if (at < input.size()) input[at] = static_cast<char>(random_());
        break;
      case 2:
        input.erase(at, 1 + below(16));
        break;
      case 3:
        input.resize(at);
        break;
      case 4: {  // a run doubled in place
        const std::string run = input.substr(at, 1 + below(32));
        input.insert(at, run);
        break;
      }
      case 5:
        if (input.size() >= 4) {
          const std::size_t field = below(input.size() - 3);
          const std::uint32_t value = kBoundaries[below(kBoundaries.size())];
          for (std::size_t b = 0; b < 4; ++b) input[field + b] = static_cast<char>(value >> (8 * b));
        }
        break;
      case 6: {  // a token repeated for deep nesting or long runs
        const std::string& token = tokens_[below(tokens_.size())];
        std::string run;
        const std::size_t times = 500 + below(4000);
        for (std::size_t t = 0; t < times && run.size() < max_size_; ++t) run += token;
        input.insert(at, run);
        break;
      }
      default:
        input.insert(at, tokens_[below(tokens_.size())]);
        break;
    }
  }

  std::mt19937_64 random_;
  std::vector<std::string> tokens_;
  std::size_t max_size_;
};

}  // namespace orv::testing
