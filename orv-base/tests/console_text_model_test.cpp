// Quoting outside text for a terminal, on random bytes: a reader of the
// quoted form that knows only its escapes gets the bytes back, and no byte
// that a terminal acts on (C0 controls, DEL, the UTF-8 C1 controls) is left.

#include "orv/base/console_text.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <string>

#include "orv/testing/model_seeds.hpp"

namespace {

// Reads `"..."` with \" \\ \n \r \t and \u{hex}; none for anything else.
std::optional<std::string> unquote(std::string_view text) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
  text = text.substr(1, text.size() - 2);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') return std::nullopt;  // an unescaped quote would end the value early
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        const std::size_t close = text.find('}', i);
        if (i + 1 >= text.size() || text[i + 1] != '{' || close == std::string_view::npos) return std::nullopt;
        const unsigned long cp = std::stoul(std::string(text.substr(i + 2, close - i - 2)), nullptr, 16);
        if (cp < 0x80) {
          out += static_cast<char>(cp);
        } else {  // U+0080..U+00FF in UTF-8
          out += static_cast<char>(0xC0 | (cp >> 6));
          out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        i = close;
        break;
      }
      default: return std::nullopt;
    }
  }
  return out;
}

// Whether a terminal would act on something in `text`.
bool has_terminal_control(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    if (byte == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

TEST(ConsoleTextModel, QuotedRandomBytesReadBackAndDriveNoTerminal) {
  static const std::string_view kPieces[] = {"a", "Z", " ", "\"", "\\", "\\u{1b}", "\n", "\r", "\t", "\x1b[2J",
                                             std::string_view("\0", 1), "\x7f", "\xc2\x9b", "\xc2\x85",
                                             "\xc2", "\xc2\xa0", "\xc3\xa9", "\xe2\x80\xa8", "\x9b", "\xff", "}"};
  orv::testing::for_each_model_seed(1, 20000, [&](std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::string text;
    for (int n = static_cast<int>(rng() % 10); n > 0; --n) {
      if (rng() % 4 == 0) {
        text += static_cast<char>(rng());
      } else {
        text += kPieces[rng() % std::size(kPieces)];
      }
    }
    const std::string quoted = orv::console::quoted(text);
    ASSERT_EQ(unquote(quoted), text) << "seed " << seed << ": " << quoted;
    ASSERT_FALSE(has_terminal_control(quoted)) << "seed " << seed << ": " << quoted;
    ASSERT_FALSE(has_terminal_control(orv::console::escaped(text))) << "seed " << seed;
  });
}

}  // namespace
