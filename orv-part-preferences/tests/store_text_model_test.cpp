// The store's file as outside input: random files written by hand, damaged,
// cut short or past the size bound, and texts of every kind (NUL and other
// control bytes, every UTF-8 length, numbers at their limits, empty and long
// texts) set, removed and read back, each compared with a plain reading of
// the file format written here on its own.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "orv/base/utf8.hpp"
#include "orv/testing/log_capture.hpp"
#include "orv/testing/model_seeds.hpp"
#include "store_fixture.hpp"

namespace orv_part_preferences {
namespace {

using test::StoreTest;

// The file format read plainly: a leading byte-order mark dropped, lines
// split at line feeds (a carriage return before one goes with it), split at
// the first "=", both sides unescaped, a later key replacing an earlier one.
PrefsMap reference_read(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const auto unescape = [](std::string_view escaped) {
    std::string plain;
    for (std::size_t i = 0; i < escaped.size(); ++i) {
      if (escaped[i] != '\\') {
        plain += escaped[i];
      } else if (i + 1 < escaped.size()) {
        const char next = escaped[++i];
        plain += next == 'e' ? '=' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
      }
    }
    return plain;
  };
  PrefsMap entries;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    start = end == std::string_view::npos ? text.size() : end + 1;
    const std::size_t equals = line.find('=');
    if (equals != std::string_view::npos)
      entries[unescape(line.substr(0, equals))] = unescape(line.substr(equals + 1));
  }
  return entries;
}

// The file a save of `entries` must leave, byte for byte.
std::string reference_text(const PrefsMap& entries) {
  const auto escape = [](std::string_view plain) {
    std::string escaped;
    for (char c : plain) {
      if (c == '\\') escaped += "\\\\";
      else if (c == '=') escaped += "\\e";
      else if (c == '\n') escaped += "\\n";
      else if (c == '\r') escaped += "\\r";
      else escaped += c;
    }
    return escaped;
  };
  std::string text;
  for (const auto& [key, value] : entries) text += escape(key) + "=" + escape(value) + "\n";
  // A first key that would read as a byte-order mark has its U+FEFF escaped.
  if (text.starts_with("\xEF\xBB\xBF")) text.insert(0, "\\");
  return text;
}

// Valid UTF-8 of every kind the format must carry unchanged.
std::string any_text(std::mt19937_64& random) {
  static const std::array<std::string, 22> pieces{
      "a", "Z", "=", "\\", "\\e", "\\n", "\\t", "\n", "\r", "\r\n", "\t", std::string(1, '\0'), "\x01", "\x7F",
      "é", "€", "\xF0\x9D\x84\x9E", "\xF4\x8F\xBF\xBF", "\"", "'", "#", " "};
  static const std::array<std::string, 12> numbers{
      std::to_string(std::numeric_limits<std::int64_t>::min()), std::to_string(std::numeric_limits<std::uint64_t>::max()),
      fmt::format("{}", std::numeric_limits<double>::max()), fmt::format("{}", std::numeric_limits<double>::denorm_min()),
      fmt::format("{}", -std::numeric_limits<double>::infinity()), fmt::format("{}", std::nan("")),
      "-0", "0x7fffffff", "1e309", "-nan", "", "9007199254740993"};
  switch (random() % 8) {
    case 0: return numbers[random() % numbers.size()];
    case 1: return std::string(1 + random() % 20'000, "x=\\\n"[random() % 4]);  // long
    default: {
      std::string text;
      for (auto n = random() % 6; n > 0; --n) text += pieces[random() % pieces.size()];
      return text;
    }
  }
}

// Bytes as a hand-written or hostile file may hold them; one in four is
// damaged by bytes that are not UTF-8.
std::string hostile_bytes(std::mt19937_64& random) {
  static const std::array<std::string, 9> pieces{"k=v\n", "=", "\n", "\r", "\r\n", "\\", std::string(1, '\0'),
                                                 "\xEF\xBB\xBF", "é"};
  static const std::array<std::string, 6> damage{"\xC3", "\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC0\xAF",
                                                 "\xFF"};
  std::string text;
  for (auto n = random() % 12; n > 0; --n) text += random() % 2 ? pieces[random() % pieces.size()] : any_text(random);
  if (random() % 4 == 0) text.insert(random() % (text.size() + 1), damage[random() % damage.size()]);
  return text;
}

TEST_F(StoreTest, RandomFilesAndTextsOfEveryKindReadAsThePlainFormatSays) {
  orv::testing::for_each_model_seed(1, 30, [&](std::uint64_t seed) {
    const orv::testing::LogCapture quiet;  // unreadable stores are warned about
    std::filesystem::remove(store());
    std::mt19937_64 random(seed);
    std::string file;  // what the store file holds, byte for byte
    for (int turn = 0; turn < 40 && !HasFailure(); ++turn) {
      SCOPED_TRACE(::testing::Message() << "turn " << turn);
      const bool readable = orv::utf8::is_valid(file);
      const PrefsMap model = readable ? reference_read(file) : PrefsMap{};
      const std::string key = random() % 4 ? any_text(random) : std::string(random() % 3, 'k');
      const std::string value = any_text(random);
      switch (random() % 7) {
        case 0:  // written by hand or damaged between runs
          file = hostile_bytes(random);
          write_file(file);
          break;
        case 1:  // cut short at any byte, or with garbage after it
          file = random() % 2 ? file.substr(0, random() % (file.size() + 1)) : file + hostile_bytes(random);
          write_file(file);
          break;
        case 2:
        case 3: {
          PrefsMap expected = model;
          expected.insert_or_assign(key, value);
          EXPECT_EQ(prefs_set(key, value), readable);
          if (readable) file = reference_text(expected);
          break;
        }
        case 4: {  // a key removed, or bytes that are not UTF-8 refused
          PrefsMap expected = model;
          expected.erase(expected.empty() ? key : std::next(expected.begin(), random() % expected.size())->first);
          if (random() % 4 == 0) {
            EXPECT_FALSE(prefs_set(key, value + "\xC3")) << "not UTF-8";
            EXPECT_FALSE(prefs_save({{key + "\xFF", value}})) << "not UTF-8";
          } else {
            EXPECT_EQ(prefs_save(expected), readable);
            if (readable) file = reference_text(expected);
          }
          break;
        }
        case 5: {
          const auto found = model.find(key);
          EXPECT_EQ(prefs_get(key), found == model.end() ? std::nullopt : std::optional(found->second));
          if (!model.empty()) {
            const auto& [some_key, some_value] = *std::next(model.begin(), random() % model.size());
            EXPECT_EQ(prefs_get(some_key), some_value);
          }
          break;
        }
        case 6:  // past the size bound: unreadable, and never overwritten
          if (random() % 8 == 0) {
            file = reference_text({{"big", std::string((16 << 20) + 1, 'b')}});
            write_file(file);
            EXPECT_FALSE(prefs_set(key, value));
          }
          break;
      }
      EXPECT_EQ(read_file(), file) << "the file";
      EXPECT_EQ(prefs_load(), orv::utf8::is_valid(file) && file.size() <= (16 << 20) ? reference_read(file) : PrefsMap{});
      if (file.size() > (16 << 20)) {  // put right by hand
        file.clear();
        write_file(file);
      }
    }
  });
}

}  // namespace
}  // namespace orv_part_preferences
