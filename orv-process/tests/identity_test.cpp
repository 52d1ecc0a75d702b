#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "orv/base/utf8.hpp"
#include "orv/process/identity.hpp"
#include "orv/testing/scoped_env.hpp"

namespace orv_process {
namespace {

TEST(SanitizeAppId, ReplacesPathCharactersAndControlsThenTrimsWhiteSpace) {
  struct Case {
    std::string_view input, output;
  };
  constexpr Case kCases[] = {
      {"dev.orv.travel", "dev.orv.travel"},
      {"a:b/c|d", "a_b_c_d"},
      {"\"*<>?\\", "______"},
      {"../../etc", ".._.._etc"},
      {"\tapp", "_app"},                  // a tab is a control: replaced, not trimmed
      {"\xC2\xA0" "app\xE3\x80\x80", "app"},  // no-break and ideographic spaces are trimmed
      {"\xC2\x85x", "_x"},                // U+0085 is a control
      {"\x7F", "_"},
      {"my app", "my app"},               // interior spaces stay
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"   ", "orv-app"},
      {"", "orv-app"},
      {".", "orv-app"},
      {"..", "orv-app"},
      {"...", "..."},
      {" .. ", "orv-app"},
  };
  for (auto [input, output] : kCases) EXPECT_EQ(sanitize_app_id(input), output) << input;
}

// The cleaning rule on code points: replace, then trim, then refuse the
// names that are no name.
std::string model_sanitize(const std::u32string& id) {
  auto replaced = [](char32_t c) {
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F) ||
           std::u32string_view(U"\"*/:<>?\\|").find(c) != std::u32string_view::npos;
  };
  auto white = [](char32_t c) {
    return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
  };
  std::u32string chars;
  for (char32_t c : id) chars += replaced(c) ? U'_' : c;
  while (!chars.empty() && white(chars.front())) chars.erase(0, 1);
  while (!chars.empty() && white(chars.back())) chars.pop_back();
  std::string out;
  for (char32_t c : chars) orv::utf8::append(out, c);
  return out.empty() || out == "." || out == ".." ? "orv-app" : out;
}

// Random identifiers of dots, slashes, controls, white space of every
// kind, letters beyond ASCII, and (sometimes) bytes that are not UTF-8: the
// result is the rule's, and whatever the input it is one clean, valid name
// that cleaning again leaves as it is.
TEST(SanitizeAppId, RandomIdentifiersBecomeOneCleanNameAsTheRuleSays) {
  const char32_t kChars[] = {U'a', U'Z', U'.', U'.', U'/', U'\\', U':', U'|', U'"', U' ', U'\t', U'\n', 0,
                             0x7F, 0x85, 0x9F, 0xA0, 0x1680, 0x2000, 0x200A, 0x200B, 0x2028, 0x202F,
                             0x3000, 0xFEFF, U'\u00e9', 0x1F600, U'-', U'_'};
  const std::string_view kBroken[] = {"\xFF",       "\xC3",       "\xE2\x80",
                                      "\xED\xA0\x80", "\xC0\xAF", "\xF4\x90\x80\x80"};
  std::mt19937_64 random(13);
  for (int i = 0; i < 20000 && !HasFailure(); ++i) {
    std::u32string chars;
    for (std::size_t n = random() % 8; n > 0; --n) chars += kChars[random() % std::size(kChars)];
    std::string id;
    for (char32_t c : chars) orv::utf8::append(id, c);
    const bool broken = random() % 4 == 0;
    if (broken) id.insert(random() % (id.size() + 1), kBroken[random() % std::size(kBroken)]);
    const std::string clean = sanitize_app_id(id);
    if (!broken) {
      EXPECT_EQ(clean, model_sanitize(chars)) << '"' << id << '"';
    }
    EXPECT_TRUE(orv::utf8::is_valid(clean)) << '"' << id << '"';
    EXPECT_EQ(clean.find_first_of(std::string_view("\"*/:<>?\\|\0", 10)), std::string::npos)
        << '"' << id << '"';
    EXPECT_TRUE(clean != "." && clean != ".." && !clean.empty()) << '"' << id << '"';
    EXPECT_EQ(sanitize_app_id(clean), clean) << '"' << id << '"';
  }
}

TEST(AppIdentity, TakesOrvAppIdOnlyWhenSetValidAndNotEmpty) {
  struct Case {
    std::optional<std::string> value;
    std::string identity;
  };
  const std::string builtin(builtin_app_id());
  const Case cases[] = {
      {std::nullopt, builtin},
      {"", builtin},
      {"bad\xFF", builtin},
      {"   ", "orv-app"},
      {"..", "orv-app"},
      {"a:b", "a_b"},
      {"com.example.Notes", "com.example.Notes"},
  };
  for (const Case& c : cases) {
    orv::testing::ScopedEnv env;
    if (c.value)
      env.set("ORV_APP_ID", *c.value);
    else
      env.unset("ORV_APP_ID");
    EXPECT_EQ(app_identity(), c.identity) << c.value.value_or("<unset>");
  }
}

TEST(AppIdentity, TheBuiltInIdentifierIsReverseDomainAndAlreadyClean) {
  EXPECT_EQ(sanitize_app_id(builtin_app_id()), builtin_app_id());
  EXPECT_NE(builtin_app_id().find('.'), std::string_view::npos);
}

}  // namespace
}  // namespace orv_process
