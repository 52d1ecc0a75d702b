// Random requests spelled every way the wire allows, read against the record
// they were made from; the same requests cut short, with junk after them or
// with one thing wrong, each refused with the one error and position the
// reading rules give; and random damage and noise, which must be refused
// cleanly or read to a request that survives the server's own checks.
//
// The text of each request is written here from the drawn record, not by the
// library's writer: escapes chosen at random, numbers spelled as integers,
// fractions or exponents, members in any order with unknown ones between,
// optional fields left out or null, enumerated names in their object form,
// memory sizes with units, repeated names inside argument maps.
//
// A failure names its seed and how to run that seed alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "descriptor.hpp"
#include "orv/base/utf8.hpp"
#include "orv/json/value.hpp"
#include "orv/script_protocol/request.hpp"
#include "orv/script_protocol/response.hpp"
#include "orv/script_protocol/step_read.hpp"
#include "orv/script_protocol/text.hpp"
#include "orv/testing/model_seeds.hpp"

namespace orv_script_protocol {
namespace request_model {

using orv_json::Value;

// " at line L column C" for `consumed` bytes of `text`, as the reader counts.
std::string position_of(std::string_view text, std::size_t consumed) {
  const std::string_view before = text.substr(0, consumed);
  const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t line_start = before.rfind('\n');
  const std::size_t column = line_start == std::string_view::npos ? consumed : consumed - line_start - 1;
  return fmt::format(" at line {} column {}", line, column);
}

// Bytes outside printable ASCII come out as \x and two digits, so broken UTF-8 and control
// characters cannot garble a failure message. Texts over 600 bytes are cut and their full size is
// given.
std::string shown(std::string_view text) {
  std::string out;
  for (unsigned char c : text.substr(0, 600)) {
    if (c >= 0x20 && c < 0x7f) out += static_cast<char>(c);
    else out += fmt::format("\\x{:02x}", c);
  }
  if (text.size() > 600) out += fmt::format("... ({} bytes)", text.size());
  return out;
}

// A field value as drawn, with the text that spells it.
template <typename T>
struct Spelled {
  T value;
  std::string text;
};

// Draws values and their spellings from one generator, so a seed fixes the whole request. Adding,
// removing or reordering a draw changes what the later draws of that seed give. The order in which
// the operands of a + or the arguments of a call are drawn is up to the compiler, and the
// distribution's results are up to the standard library, so a seed repeats a case only within the
// same kind of build.
class Maker {
 public:
  explicit Maker(std::uint64_t seed) : rng_(seed) {}

  // Gives 0 to n - 1. n must be at least 1, as 0 - 1 would wrap to the largest std::size_t.
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
  bool chance(std::size_t one_in) { return pick(one_in) == 0; }
  template <typename T, std::size_t N>
  const T& one_of(const T (&options)[N]) {
    return options[pick(N)];
  }

  // JSON whitespace, mostly none; line feeds only where the caller allows.
  std::string space() {
    // The entry with the line feed must stay last: without line feeds the pick covers only the
    // first eight.
    static constexpr std::string_view kSpaces[] = {"", "", "", "", " ", "\t", "  ", "\r", " \n "};
    const std::string_view chosen = kSpaces[pick(line_feeds_ ? 9 : 8)];
    return std::string(chosen);
  }
  void allow_line_feeds(bool allow) { line_feeds_ = allow; }

  // ---- texts ----

  // A text of whole characters, each spelled raw or as an escape.
  Spelled<std::string> text(bool allow_nul = false) {
    // Mixes characters JSON must escape, ones it may escape, and ones of one to four UTF-8 bytes.
    // NUL is left out, since only a token may hold it.
    static constexpr char32_t kCharacters[] = {
        'a', 'Z', '0', '_', ':', '%', ' ', '-', '#', '"', '\\', '/', '\b', '\f', '\n', '\r', '\t',
        0x01, 0x1f, 0x7f, 0xe9, 0x20ac, 0x2028, 0xfeff, 0xffff, 0x1f642, 0x10ffff, 0x3000, 0xa0,
    };
    Spelled<std::string> out{"", "\""};
    const std::size_t count = chance(6) ? pick(40) : pick(6);
    for (std::size_t i = 0; i < count; ++i) {
      const char32_t c = allow_nul && chance(20) ? 0 : one_of(kCharacters);
      orv::utf8::append(out.value, c);
      spell_character(out.text, c);
    }
    out.text += '"';
    return out;
  }

  void spell_character(std::string& out, char32_t c) {
    const bool must_escape = c < 0x20 || c == '"' || c == '\\';
    const std::size_t how = must_escape ? 1 + pick(2) : pick(4);
    if (how == 0 || how == 3) {
      orv::utf8::append(out, c);
      return;
    }
    const char* short_form = nullptr;
    switch (c) {
      case '"': short_form = "\\\""; break;
      case '\\': short_form = "\\\\"; break;
      case '/': short_form = "\\/"; break;
      case '\b': short_form = "\\b"; break;
      case '\f': short_form = "\\f"; break;
      case '\n': short_form = "\\n"; break;
      case '\r': short_form = "\\r"; break;
      case '\t': short_form = "\\t"; break;
      default: break;
    }
    if (short_form && how == 1) {
      out += short_form;
      return;
    }
    const bool upper = chance(2);
    auto unit = [&](unsigned u) { out += upper ? fmt::format("\\u{:04X}", u) : fmt::format("\\u{:04x}", u); };
    if (c >= 0x10000) {
      const unsigned v = static_cast<unsigned>(c) - 0x10000;
      unit(0xD800 + (v >> 10));
      unit(0xDC00 + (v & 0x3ff));
    } else {
      unit(static_cast<unsigned>(c));
    }
  }

  // ---- numbers ----

  double any_double() {
    // Includes both zeros, the smallest subnormal, the largest finite double and
    // 9007199254740993.0, which has no exact double and is stored as 9007199254740992.
    static constexpr double kEdges[] = {0.0, -0.0, 0.1, 1e300, -1e-300, 5e-324, 1e16, 123456789.125,
                                        9007199254740993.0, 1.7976931348623157e308, 0.5, -2.0};
    switch (pick(3)) {
      case 0: return one_of(kEdges);
      case 1: return static_cast<double>(static_cast<std::int32_t>(rng_())) / 8.0;
      default: {
        double value;
        // Any bit pattern will do except infinities and NaNs, which JSON cannot spell; those are
        // drawn again.
        do value = std::bit_cast<double>(static_cast<std::uint64_t>(rng_()));
        while (!std::isfinite(value));
        return value;
      }
    }
  }

  // A double spelled so that it reads back exactly: shortest, all digits,
  // or for whole values an integer, an exponent or trailing zeros.
  Spelled<double> number() {
    const double value = any_double();
    char buffer[64];
    std::string text;
    // The limit keeps the casts to std::int64_t below exact and in range. Values with a fraction
    // or beyond the limit draw only from the first two spellings, as the other three print an
    // integer.
    const bool whole = std::trunc(value) == value && std::fabs(value) < 1e15;
    switch (whole ? pick(5) : pick(2)) {
      case 0: text.assign(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr); break;
      case 1: text.assign(buffer, static_cast<std::size_t>(std::snprintf(buffer, sizeof buffer, "%.17e", value))); break;
      case 2: text = fmt::format("{}", static_cast<std::int64_t>(value)); break;
      case 3: text = fmt::format("{}E+0", static_cast<std::int64_t>(value)); break;
      default: text = fmt::format("{}.000", static_cast<std::int64_t>(value)); break;
    }
    // "-0" keeps its sign as a float; any integer spelling is fine for f64.
    return {value, text};
  }

  template <typename T>
  Spelled<T> integer() {
    T value;
    // Half the draws are the ends of the range, where a wrong limit check would show; the last
    // case keeps the low bits of a random 64-bit number.
    switch (pick(4)) {
      case 0: value = std::numeric_limits<T>::min(); break;
      case 1: value = std::numeric_limits<T>::max(); break;
      case 2: value = static_cast<T>(pick(10)); break;
      default: value = static_cast<T>(rng_()); break;
    }
    // A std::uint8_t is written as a number as well, since fmt does not treat it as a character.
    return {value, fmt::format("{}", value)};
  }

  // A byte count as an integer or as a text with a unit, exact either way.
  Spelled<std::uint64_t> memory_size() {
    if (chance(3)) return integer<std::uint64_t>();
    struct Unit {
      std::string_view name;
      std::uint64_t factor;
    };
    // The i decides the factor and letter case does not: KB is 1000 and KiB 1024, mb is a million
    // and mib 1048576.
    static constexpr Unit kUnits[] = {{"", 1},     {"b", 1},          {"k", 1000},          {"KB", 1000},
                                      {"mb", 1'000'000}, {"G", 1'000'000'000}, {"tB", 1'000'000'000'000},
                                      {"KiB", 1024}, {"mib", 1u << 20}, {"GIB", 1u << 30},   {"TiB", 1ull << 40}};
    const Unit& unit = one_of(kUnits);
    // m / 10^d of the unit, with d chosen so the bytes are whole.
    const std::uint64_t m = pick(2'000'000);
    // With m = 1500, KB and three decimals, 1500 * 1000 / 1000 gives 1500 bytes, spelled 1.500KB.
    // With m = 5, b and two decimals, neither 100 nor 10 divides 5, so the decimals drop to none
    // and the text is 5b. The largest product, under 2,000,000 * 2^40, fits in 64 bits.
    std::size_t decimals = pick(4);
    std::uint64_t ten = 1;
    for (std::size_t i = 0; i < decimals; ++i) ten *= 10;
    // Stops at ten = 1 at the latest, which divides everything, so `decimals` cannot go below 0.
    while ((m * unit.factor) % ten != 0) {
      --decimals;
      ten /= 10;
    }
    const std::uint64_t bytes = m * unit.factor / ten;
    // Padding to one digit more than the decimals leaves a digit before the point: m = 5 with
    // three decimals becomes 0005, then 0.005.
    std::string digits = fmt::format("{:0{}}", m, decimals + 1);
    if (decimals > 0) digits.insert(digits.size() - decimals, ".");
    // The doubled backslashes put JSON escapes into the text, so the reader meets a tab, a
    // no-break space or an ideographic space only after unescaping. A gap may stand before the
    // number, between number and unit, and at the end.
    static constexpr std::string_view kGaps[] = {"", "", " ", "\\t", "\\u00a0", "\\u3000"};
    std::string spelled = std::string(one_of(kGaps)) + digits + std::string(one_of(kGaps)) +
                          std::string(unit.name) + std::string(one_of(kGaps));
    return {bytes, "\"" + spelled + "\""};
  }

  // ---- JSON values ----

  // Any JSON value with its text; a name repeated in an object keeps the
  // later value, as the reader does.
  Spelled<Value> json(int depth = 0) {
    // From depth 3 on only the five plain kinds are drawn, so the recursion ends after at most
    // three nested arrays or objects.
    switch (depth > 2 ? pick(5) : pick(7)) {
      case 0: return {Value(), "null"};
      case 1: return chance(2) ? Spelled<Value>{Value(true), "true"} : Spelled<Value>{Value(false), "false"};
      case 2: {
        // A text such as 5 can come from either type, so comparing with the read value relies on
        // Value treating equal whole numbers alike, whichever type they were made from.
        if (chance(2)) {
          const auto n = integer<std::uint64_t>();
          return {Value(n.value), n.text};
        }
        const auto n = integer<std::int64_t>();
        return {Value(n.value), n.text};
      }
      case 3: {
        auto n = number();
        // A float must keep a fraction or an exponent to stay one.
        if (n.text.find_first_of(".eE") == std::string::npos) n.text += ".0";
        return {Value(n.value), n.text};
      }
      case 4: {
        auto s = text();
        return {Value(s.value), s.text};
      }
      case 5: {
        orv_json::Array items;
        std::string out = "[" + space();
        for (std::size_t count = pick(4), i = 0; i < count; ++i) {
          if (i > 0) out += "," + space();
          auto item = json(depth + 1);
          items.push_back(std::move(item.value));
          out += item.text + space();
        }
        return {Value(std::move(items)), out + "]"};
      }
      default: {
        orv_json::Object members;
        std::string out = "{" + space();
        for (std::size_t count = pick(4), i = 0; i < count; ++i) {
          if (i > 0) out += "," + space();
          // Short names repeat often, and the last one is an escaped spelling of a, so a repeat
          // may show only after unescaping. A pick of 5 draws a free text instead.
          static constexpr std::string_view kNames[] = {"a", "b", "", "n", "\\u0061"};
          const std::size_t which = pick(6);
          Spelled<std::string> name = which < 5 ? Spelled<std::string>{which == 4 ? "a" : std::string(kNames[which]),
                                                                        "\"" + std::string(kNames[which]) + "\""}
                                                : text();
          auto member = json(depth + 1);
          members.insert_or_assign(name.value, std::move(member.value));
          out += name.text + space() + ":" + space() + member.text + space();
        }
        return {Value(std::move(members)), out + "}"};
      }
    }
  }

  // Named message arguments; their texts hold no NUL, as every text.
  Spelled<orv_json::Object> arguments() {
    orv_json::Object members;
    std::string out = "{" + space();
    for (std::size_t count = pick(4), i = 0; i < count; ++i) {
      if (i > 0) out += "," + space();
      // Takes the first name in the map's order again, with fresh escapes, so the reader must
      // compare names as unescaped text.
      const bool repeat = !members.empty() && chance(3);
      Spelled<std::string> name =
          repeat ? Spelled<std::string>{members.begin()->first, "\"" + escaped_plain(members.begin()->first) + "\""}
                 : text();
      auto member = json(1);
      members.insert_or_assign(name.value, std::move(member.value));
      out += name.text + space() + ":" + space() + member.text + space();
    }
    return {std::move(members), out + "}"};
  }

  // A name drawn by text(), spelled again with escapes throughout.
  std::string escaped_plain(std::string_view value) {
    // Returns no quotes; callers add them. `value` must be valid UTF-8, and decode moves `at` past
    // the character it returns, which is what ends the loop.
    std::string out;
    for (std::size_t at = 0; at < value.size();) {
      const char32_t c = orv::utf8::decode(value, at);
      spell_character(out, c);
    }
    return out;
  }

  std::mt19937_64& rng() { return rng_; }

 private:
  std::mt19937_64 rng_;
  // While this is off, every drawn text is a single line: line feeds inside values are always
  // escaped, so only the spaces between tokens can break one.
  bool line_feeds_ = false;
};

// ---- one field form at a time: its value, its spelling, a wrong spelling ----

// A spelling the form refuses, and the message it gives.
struct Wrong {
  std::string text;
  std::string message;
};

// Ties a field's form to a draw of a valid value and a draw of a refused one. The general template
// has no body, so a step field whose form has no specialisation fails to compile instead of going
// untested. wrong() returns nothing where a form refuses no value.
template <typename Form>
struct FormModel;

template <>
struct FormModel<form::Text> {
  static Spelled<std::string> draw(Maker& m) { return m.text(); }
  static std::optional<Wrong> wrong(Maker& m) {
    switch (m.pick(3)) {
      case 0: return Wrong{"5", "invalid type: integer `5`, expected a string"};
      case 1: return Wrong{"[\"a\"]", "invalid type: sequence, expected a string"};
      default:
        return Wrong{"\"a\\u0000\"",
                     R"(invalid value: string "a\u0000", expected UTF-8 text without NUL characters)"};
    }
  }
};
template <>
struct FormModel<form::Bool> {
  static Spelled<bool> draw(Maker& m) {
    const bool b = m.chance(2);
    return {b, b ? "true" : "false"};
  }
  static std::optional<Wrong> wrong(Maker&) {
    return Wrong{"\"true\"", R"(invalid type: string "true", expected a boolean)"};
  }
};
template <>
struct FormModel<form::Number> {
  static Spelled<double> draw(Maker& m) { return m.number(); }
  static std::optional<Wrong> wrong(Maker& m) {
    if (m.chance(2)) return Wrong{"\"1\"", R"(invalid type: string "1", expected f64)"};
    return Wrong{"{}", "invalid type: map, expected f64"};
  }
};

template <typename T, std::string_view const& Name>
struct IntegerModel {
  static Spelled<T> draw(Maker& m) { return m.integer<T>(); }
  static std::optional<Wrong> wrong(Maker& m) {
    switch (m.pick(3)) {
      case 0: return Wrong{"2.0", fmt::format("invalid type: floating point `2.0`, expected {}", Name)};
      case 1: return Wrong{"\"2\"", fmt::format("invalid type: string \"2\", expected {}", Name)};
      default:
        // Each branch just leaves the range: -1 is below any unsigned type, and
        // 9223372036854775808 is one above the largest std::int64_t.
        if constexpr (std::is_unsigned_v<T>) {
          return Wrong{"-1", fmt::format("invalid value: integer `-1`, expected {}", Name)};
        } else {
          return Wrong{"9223372036854775808",
                       fmt::format("invalid value: integer `9223372036854775808`, expected {}", Name)};
        }
    }
  }
};
// Template arguments by reference need objects with static storage, so the names are constants
// here and not literals in the specialisations below.
inline constexpr std::string_view kU8Name = "u8";
inline constexpr std::string_view kU32Name = "u32";
inline constexpr std::string_view kU64Name = "u64";
inline constexpr std::string_view kUsizeName = "usize";
inline constexpr std::string_view kI64Name = "i64";
// Hides the base's wrong() to add, half the time, the first value above the range. 256 is a sound
// integer as JSON, so only the field's own width refuses it.
template <> struct FormModel<form::U8> : IntegerModel<std::uint8_t, kU8Name> {
  static std::optional<Wrong> wrong(Maker& m) {
    if (m.chance(2)) return Wrong{"256", "invalid value: integer `256`, expected u8"};
    return IntegerModel::wrong(m);
  }
};
template <> struct FormModel<form::U32> : IntegerModel<std::uint32_t, kU32Name> {
  static std::optional<Wrong> wrong(Maker& m) {
    if (m.chance(2)) return Wrong{"4294967296", "invalid value: integer `4294967296`, expected u32"};
    return IntegerModel::wrong(m);
  }
};
template <> struct FormModel<form::U64> : IntegerModel<std::uint64_t, kU64Name> {};
template <> struct FormModel<form::Count> : IntegerModel<std::size_t, kUsizeName> {};
template <> struct FormModel<form::I64> : IntegerModel<std::int64_t, kI64Name> {};

template <>
struct FormModel<form::Point> {
  static Spelled<Point> draw(Maker& m) {
    const auto x = m.number();
    const auto y = m.number();
    return {{x.value, y.value}, "[" + m.space() + x.text + m.space() + "," + m.space() + y.text + m.space() + "]"};
  }
  static std::optional<Wrong> wrong(Maker& m) {
    switch (m.pick(4)) {
      // A point is an array of exactly two numbers, and the two length errors are worded
      // differently: too few elements name the array expected, too many name the number of
      // elements in the sequence.
      case 0: return Wrong{R"({"x":1,"y":2})", "invalid type: map, expected an array of length 2"};
      case 1: return Wrong{"[1]", "invalid length 1, expected an array of length 2"};
      case 2: return Wrong{"[1,2,3]", "invalid length 3, expected 2 elements in sequence"};
      default: return Wrong{"[1,\"2\"]", R"(invalid type: string "2", expected f64)"};
    }
  }
};

// Draws zero to three items through the item form's own model, so an item gets every spelling it
// has as a single field. The refusals differ by item and come from the specialisations.
template <typename Item, typename ItemForm>
struct ListModel {
  static Spelled<std::vector<Item>> draw(Maker& m) {
    Spelled<std::vector<Item>> out{{}, "[" + m.space()};
    for (std::size_t count = m.pick(4), i = 0; i < count; ++i) {
      if (i > 0) out.text += "," + m.space();
      auto item = FormModel<ItemForm>::draw(m);
      out.value.push_back(std::move(item.value));
      out.text += item.text + m.space();
    }
    out.text += "]";
    return out;
  }
};
template <>
struct FormModel<form::Points> : ListModel<Point, form::Point> {
  static std::optional<Wrong> wrong(Maker& m) {
    if (m.chance(2)) return Wrong{"{}", "invalid type: map, expected a sequence"};
    // The first point is sound, so this shows that later items are checked too, and that the
    // item's own message comes through.
    return Wrong{"[[0,0],[1]]", "invalid length 1, expected an array of length 2"};
  }
};
template <>
struct FormModel<form::Texts> : ListModel<std::string, form::Text> {
  static std::optional<Wrong> wrong(Maker& m) {
    if (m.chance(2)) return Wrong{"\"a\"", R"(invalid type: string "a", expected a sequence)"};
    return Wrong{"[\"a\",false]", "invalid type: boolean `false`, expected a string"};
  }
};
template <>
struct FormModel<form::Args> {
  static Spelled<std::optional<orv_json::Object>> draw(Maker& m) {
    // null reads as no arguments at all, which is a different value from the empty map that {}
    // gives.
    if (m.chance(4)) return {std::nullopt, "null"};
    auto args = m.arguments();
    return {std::move(args.value), args.text};
  }
  static std::optional<Wrong> wrong(Maker& m) {
    if (m.chance(2)) return Wrong{"[]", "invalid type: sequence, expected a map"};
    return Wrong{"{\"n\":\"\\u0000\"}",
                 R"(invalid value: string "\u0000", expected UTF-8 text without NUL characters)"};
  }
};
template <>
struct FormModel<form::Json> {
  // Since nothing is refused here, StepMaker never chooses such a field for a wrong value.
  static Spelled<Value> draw(Maker& m) { return m.json(); }
  static std::optional<Wrong> wrong(Maker&) { return std::nullopt; }  // takes every value
};

template <typename Enum>
Spelled<Enum> enumerated(Maker& m, std::span<const std::pair<std::string_view, Enum>> names) {
  const auto& [name, value] = names[m.pick(names.size())];
  // For the name never the three spellings are "never", {"never":null} and {"never":{}}, the last
  // two with spaces put in. In the format strings a doubled brace stands for a single one.
  switch (m.pick(3)) {
    case 0: return {value, fmt::format("\"{}\"", name)};
    case 1: return {value, fmt::format("{{{}\"{}\"{}:{}null{}}}", m.space(), name, m.space(), m.space(), m.space())};
    default: return {value, fmt::format("{{\"{}\":{}{{{}}}}}", name, m.space(), m.space())};
  }
}
template <>
struct FormModel<form::Mode> {
  static constexpr std::pair<std::string_view, DialogMode> kNames[] = {{"native", DialogMode::Native},
                                                                       {"scripted", DialogMode::Scripted}};
  static Spelled<DialogMode> draw(Maker& m) { return enumerated<DialogMode>(m, kNames); }
  static std::optional<Wrong> wrong(Maker& m) {
    // Names must match in case. In the object form there must be exactly one key, and its value
    // must be null or an empty object.
    switch (m.pick(4)) {
      case 0: return Wrong{"\"Scripted\"", "unknown variant `Scripted`, expected `native` or `scripted`"};
      case 1: return Wrong{"7", "invalid type: integer `7`, expected string or map"};
      case 2: return Wrong{"{\"native\":1}", "invalid type: integer `1`, expected unit"};
      default: return Wrong{"{}", "invalid value: map, expected map with a single key"};
    }
  }
};
template <>
struct FormModel<form::Shots> {
  static constexpr std::pair<std::string_view, ScreenshotPolicy> kNames[] = {
      {"never", ScreenshotPolicy::Never}, {"on-failure", ScreenshotPolicy::OnFailure}, {"always", ScreenshotPolicy::Always}};
  static Spelled<ScreenshotPolicy> draw(Maker& m) { return enumerated<ScreenshotPolicy>(m, kNames); }
  static std::optional<Wrong> wrong(Maker&) {
    return Wrong{"\"on_failure\"", "unknown variant `on_failure`, expected one of `never`, `on-failure`, `always`"};
  }
};
template <>
struct FormModel<form::MemorySize> {
  static Spelled<std::uint64_t> draw(Maker& m) { return m.memory_size(); }
  static std::optional<Wrong> wrong(Maker& m) {
    switch (m.pick(3)) {
      // -1 and 2.0 are neither an unsigned integer nor a text, so the message gives no closer
      // reason. A text is parsed as a size and has a message of its own: 0.1KiB would be 102.4
      // bytes.
      case 0: return Wrong{"-1", "data did not match any variant of untagged enum Input"};
      case 1: return Wrong{"2.0", "data did not match any variant of untagged enum Input"};
      default:
        return Wrong{"\"0.1KiB\"",
                     "memory size must be a non-negative whole byte count within u64, e.g. 500MB, 1G, or 512MiB"};
    }
  }
};
template <typename F>
struct FormModel<form::Opt<F>> {
  static Spelled<std::optional<typename F::type>> draw(Maker& m) {
    if (m.chance(3)) return {std::nullopt, "null"};
    auto inner = FormModel<F>::draw(m);
    return {std::move(inner.value), inner.text};
  }
  // Takes over the inner refusals word for word: the message names the inner type and does not
  // mention that null would do.
  static std::optional<Wrong> wrong(Maker& m) { return FormModel<F>::wrong(m); }
};

// ---- whole steps ----

// What to get wrong in a step, if anything.
enum class Fault { None, UnknownOp, OpNotText, NoOp, MissingField, DuplicateField, WrongValue, DuplicateOp, ExtraElements };

// A step as record and as text, with the error it must give. Offsets count bytes from the start of
// `text`; make_request moves them to the whole request.
struct StepText {
  Step step;
  std::string text;
  std::size_t op_end = 0;  // offset just after the op name's closing quote
  // The error the step gives when read (without position), and where.
  std::optional<std::string> error;
  std::size_t error_at = 0;
};

// The extra members that name no field of any kind.
constexpr std::string_view kUnknownNames[] = {"\"note\"", "\"ID\"", "\"op \"", "\"\"", "\"Op\"", "\"comment\""};

// Spells a step of one kind by walking its field descriptors, so a field added to a kind is
// covered without a change here, as long as its form has a FormModel.
template <typename Kind>
class StepMaker {
 public:
  static constexpr std::size_t kFields = steps::kFieldCount<Kind>;

  StepMaker(Maker& m) : m_(m) {}

  // Draws every field first, then picks the field to fault, then writes the array or the object
  // form. A fault the kind has no field for falls back to a sound step, so the caller must look at
  // `error` and not at the fault it asked for.
  StepText make(Fault fault) {
    Kind record{};
    std::array<std::string, kFields> spelled;
    std::array<bool, kFields> is_default{};
    std::array<bool, kFields> required{};
    std::array<std::string_view, kFields> names{};
    std::array<std::optional<Wrong>, kFields> wrong;
    steps::for_each_field<Kind>([&](const auto& field, auto index) {
      using F = std::remove_cvref_t<decltype(field)>;
      using Model = FormModel<typename F::form>;
      auto drawn = Model::draw(m_);
      spelled[index] = drawn.text;
      record.*F::member = std::move(drawn.value);
      // A field may be left out of the text only if it is optional and its drawn value equals the
      // record's default; otherwise the step read back would differ from the drawn record.
      is_default[index] = record.*F::member == Kind{}.*F::member;
      required[index] = F::rule == FieldRule::Required;
      names[index] = field.name;
      wrong[index] = Model::wrong(m_);
      return true;
    });

    const std::string op(steps::Descriptor<Kind>::op_name);
    std::string op_text = "\"" + m_.escaped_plain(op) + "\"";
    if (m_.chance(3)) op_text = "\"" + op + "\"";
    std::optional<std::string> unknown_op;
    if (fault == Fault::UnknownOp) {
      unknown_op = m_.chance(2) ? op + "_" : std::string(1, static_cast<char>(op[0] - 'a' + 'A')) + op.substr(1);
      op_text = "\"" + *unknown_op + "\"";
    }
    std::optional<std::string> op_not_text;
    if (fault == Fault::OpNotText) {
      static constexpr std::pair<std::string_view, std::string_view> kNotText[] = {
          {"5", "integer `5`"}, {"null", "null"}, {"[\"tap\"]", "sequence"}, {"{\"tap\":null}", "map"},
          {"true", "boolean `true`"}, {"-1.5", "floating point `-1.5`"}};
      const auto& [text, named] = m_.one_of(kNotText);
      op_text = std::string(text);
      op_not_text = fmt::format("invalid type: {}, expected variant identifier", named);
    }

    std::vector<std::size_t> required_fields, any_fields, wrong_fields;
    for (std::size_t i = 0; i < kFields; ++i) {
      if (required[i]) required_fields.push_back(i);
      any_fields.push_back(i);
      if (wrong[i]) wrong_fields.push_back(i);
    }
    auto choose = [&](const std::vector<std::size_t>& from) -> std::optional<std::size_t> {
      if (from.empty()) return std::nullopt;
      return from[m_.pick(from.size())];
    };
    std::optional<std::size_t> target;
    if (fault == Fault::MissingField) target = choose(required_fields);
    if (fault == Fault::DuplicateField) target = choose(any_fields);
    if (fault == Fault::WrongValue) target = choose(wrong_fields);
    const bool faulted = (fault != Fault::MissingField && fault != Fault::DuplicateField && fault != Fault::WrongValue) || target;

    StepText out{Step(std::in_place_type<Kind>, record), "", 0, std::nullopt, 0};
    // Draws a whole new step. This goes one level deep, as Fault::None needs no target.
    if (!faulted) return make(Fault::None);

    // Extra elements can only be given in an array, and duplicates only in an object, where fields
    // have names. Other faults and sound steps take either form.
    const bool array_form = fault == Fault::ExtraElements ||
                            (fault != Fault::DuplicateField && fault != Fault::DuplicateOp && m_.chance(2));
    if (array_form && fault == Fault::NoOp) {
      out.text = "[" + m_.space() + "]";
      out.error = "missing field `op`";
    } else if (array_form) {
      out.text = "[" + m_.space() + op_text;
      out.op_end = out.text.size();
      // Trailing fields at their defaults may be left out, unless one must
      // be left out to get a field missing.
      std::size_t given = kFields;
      // The array is cut before the required target, and optional defaults just before that may go
      // too. With fields required, optional, required and the last one as target, `given` starts
      // at 2 and may drop to 1.
      if (fault == Fault::MissingField) {
        given = *target;
        while (given > 0 && !required[given - 1] && is_default[given - 1] && m_.chance(2)) --given;
      } else if (fault != Fault::WrongValue && fault != Fault::ExtraElements) {
        while (given > 0 && !required[given - 1] && is_default[given - 1] && m_.chance(2)) --given;
      }
      // `given` is still kFields for a wrong value, which must be in the text, and for extra
      // elements, which must come after the last field.
      for (std::size_t i = 0; i < given; ++i) {
        out.text += m_.space() + "," + m_.space();
        out.text += fault == Fault::WrongValue && i == *target ? wrong[i]->text : spelled[i];
      }
      const std::size_t extra = fault == Fault::ExtraElements ? 1 + m_.pick(2) : 0;
      for (std::size_t i = 0; i < extra; ++i) out.text += "," + m_.space() + m_.json().text;
      out.text += m_.space() + "]";
      if (extra > 0) {
        out.error = fmt::format("invalid length {}, expected {} {} in sequence", kFields + extra, kFields,
                                kFields == 1 ? "element" : "elements");
      }
      if (fault == Fault::MissingField) {
        // The length named is the index of the first required field not given, as optional ones
        // are filled in. With `given` at 1 in the example above, field 1 is optional and `first`
        // becomes 2. The target is required and not before `given`, so the loop ends.
        std::size_t first = given;
        while (!required[first]) ++first;
        out.error = fmt::format("invalid length {}, expected struct variant Step::{} with {} {}", first,
                                steps::Descriptor<Kind>::kind_name, kFields, kFields == 1 ? "element" : "elements");
      }
    } else {
      // Members in a random order, unknown ones between, "op" anywhere.
      std::vector<std::string> members;
      std::vector<std::size_t> order(kFields);
      for (std::size_t i = 0; i < kFields; ++i) order[i] = i;
      std::shuffle(order.begin(), order.end(), m_.rng());
      for (std::size_t i : order) {
        if (fault == Fault::MissingField && i == *target) continue;
        const bool wrong_here = fault == Fault::WrongValue && i == *target;
        if (!wrong_here && !required[i] && is_default[i] && m_.chance(2)) continue;  // absent
        std::string value = wrong_here ? wrong[i]->text : spelled[i];
        members.push_back(member_text(names[i], value));
      }
      if (fault == Fault::DuplicateField) {
        // Given twice with valid values: the second is refused.
        const std::size_t i = *target;
        // The loop above may have left the field out as a default, so two copies go in here and
        // the field stands two or three times. One copy alone could be a sound step.
        const std::size_t at = m_.pick(members.size() + 1);
        members.insert(members.begin() + static_cast<std::ptrdiff_t>(at), member_text(names[i], spelled[i]));
        members.insert(members.begin() + static_cast<std::ptrdiff_t>(m_.pick(members.size() + 1)),
                       member_text(names[i], spelled[i]));
      }
      for (std::size_t extra = m_.chance(2) ? m_.pick(3) : 0; extra > 0; --extra) {
        const std::string value = m_.json().text;
        members.insert(members.begin() + static_cast<std::ptrdiff_t>(m_.pick(members.size() + 1)),
                       std::string(m_.one_of(kUnknownNames)) + m_.space() + ":" + m_.space() + value);
      }
      // Without an op the place lies past the loop's last round, so it is never written; otherwise
      // it may be any gap, also after the last member.
      const std::size_t op_at = fault == Fault::NoOp ? members.size() + 1 : m_.pick(members.size() + 1);
      out.text = "{" + m_.space();
      std::size_t second_op_colon = 0;
      // Runs one round beyond the members so that op can come last. With two members, op at 0
      // gives op, m0, m1 and op at 2 gives m0, m1, op.
      for (std::size_t i = 0; i <= members.size(); ++i) {
        if (i == op_at) {
          if (i > 0) out.text += "," + m_.space();
          out.text += "\"op\"" + m_.space() + ":" + m_.space() + op_text;
          out.op_end = out.text.size();
          out.text += m_.space();
          if (fault == Fault::DuplicateOp) {
            out.text += ",\"op\"" + m_.space() + ":";
            // The second op is refused at its colon, before its value is read.
            second_op_colon = out.text.size();
            out.text += m_.space() + op_text;
          }
        }
        if (i == members.size()) break;
        // A member needs a comma before it if another member or the op came first.
        if (i > 0 || op_at == 0) out.text += "," + m_.space();
        out.text += members[i] + m_.space();
      }
      out.text += "}";
      if (fault == Fault::MissingField) out.error = fmt::format("missing field `{}`", names[*target]);
      if (fault == Fault::NoOp) out.error = "missing field `op`";
      if (fault == Fault::DuplicateField) out.error = fmt::format("duplicate field `{}`", names[*target]);
      if (fault == Fault::DuplicateOp) {
        out.error = "duplicate field `op`";
        out.error_at = second_op_colon;
        // Returns here because the end of the step, set below, is not the place of this error.
        return out;
      }
    }
    // Faults of fields are reported at the end of the step, wherever the field stands. An unknown
    // op or one that is no text overrides this with the end of the op's value.
    out.error_at = out.text.size();
    if (fault == Fault::WrongValue) out.error = wrong[*target]->message;
    if (op_not_text) {
      out.error = op_not_text;
      out.error_at = out.op_end;
    }
    if (unknown_op) {
      std::string expected = "one of ";
      for (std::size_t i = 0; i < step_op_names().size(); ++i) {
        if (i > 0) expected += ", ";
        expected += fmt::format("`{}`", step_op_names()[i]);
      }
      out.error = fmt::format("unknown variant `{}`, expected {}", *unknown_op, expected);
      out.error_at = out.op_end;
    }
    return out;
  }

 private:
  std::string member_text(std::string_view name, const std::string& value) {
    const std::string spelled_name = m_.chance(3) ? m_.escaped_plain(name) : std::string(name);
    return "\"" + spelled_name + "\"" + m_.space() + ":" + m_.space() + value;
  }

  Maker& m_;
};

// The kind is drawn at run time but StepMaker needs it as a type: visit_kind calls the lambda with
// the drawn index as a template argument.
StepText make_step(Maker& m, Fault fault) {
  const std::size_t kind = m.pick(kStepKindCount);
  return steps::visit_kind(kind, [&]<std::size_t I>() { return StepMaker<steps::KindAt<I>>(m).make(fault); });
}

// ---- whole requests ----

struct RequestText {
  Request request;
  std::string text;
  std::optional<std::string> error;  // with its position
};

// Used only around a sound step, so that a request has one fault at most.
enum class EnvelopeFault { None, TokenNotText, DuplicateToken, MissingToken, MissingStep, ExtraElement, ExtraComma };

// Wraps the step's text in an envelope, as an array of token and step or as an object, and works
// out the one error with its position in the whole request.
RequestText make_request(Maker& m, const StepText& step, EnvelopeFault fault) {
  auto token = m.text(true);
  RequestText out{Request{token.value, step.step}, "", std::nullopt};
  std::size_t step_at = 0;  // where the step's text begins
  std::optional<std::pair<std::string, std::size_t>> envelope_error;
  const bool array_form = (fault == EnvelopeFault::None && m.chance(3)) || fault == EnvelopeFault::ExtraElement ||
                          fault == EnvelopeFault::ExtraComma;
  if (fault == EnvelopeFault::TokenNotText) token.text = "5";
  if (array_form) {
    out.text = "[" + m.space() + token.text;
    if (fault == EnvelopeFault::TokenNotText) {
      envelope_error = {"invalid type: integer `5`, expected a string", out.text.size()};
    }
    out.text += m.space() + "," + m.space();
    step_at = out.text.size();
    out.text += step.text + m.space();
    if (fault == EnvelopeFault::ExtraElement) {
      // The comma is the first byte refused, hence the + 1 before it is appended.
      envelope_error = {"trailing characters", out.text.size() + 1};
      out.text += "," + m.space() + "5";
    }
    if (fault == EnvelopeFault::ExtraComma) {
      out.text += "," + m.space();
      // Here the comma and the spaces are read first, and the closing bracket, appended below, is
      // the byte refused.
      envelope_error = {"trailing comma", out.text.size() + 1};
    }
    out.text += "]";
  } else {
    std::vector<std::string> members = {"token", "step"};
    if (fault == EnvelopeFault::MissingToken) members = {"step"};
    if (fault == EnvelopeFault::MissingStep) members = {"token"};
    if (fault == EnvelopeFault::DuplicateToken) members.push_back("token");
    // Leaves the second token out of the shuffle, so it stays behind the first token and the step.
    std::shuffle(members.begin(), members.end() - (fault == EnvelopeFault::DuplicateToken ? 1 : 0), m.rng());
    if (m.chance(2)) members.insert(members.begin() + static_cast<std::ptrdiff_t>(m.pick(members.size() + 1)), "");
    out.text = "{" + m.space();
    bool token_seen = false;
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (i > 0) out.text += "," + m.space();
      const std::string& name = members[i];
      if (name.empty()) {
        out.text += std::string(m.one_of(kUnknownNames)) + m.space() + ":" + m.space() + m.json().text;
      } else {
        out.text += "\"" + (m.chance(3) ? m.escaped_plain(name) : name) + "\"" + m.space() + ":";
        if (name == "token" && token_seen && !envelope_error) {
          // Refused at the colon, as with a second op, so the position comes before the value and
          // its space.
          envelope_error = {"duplicate field `token`", out.text.size()};
        }
        out.text += m.space();
        if (name == "step") {
          step_at = out.text.size();
          out.text += step.text;
        } else {
          out.text += token.text;
          if (fault == EnvelopeFault::TokenNotText && !envelope_error) {
            // Unlike a field of the step, the token is refused right where its value ends.
            envelope_error = {"invalid type: integer `5`, expected a string", out.text.size()};
          }
          token_seen = true;
        }
      }
      out.text += m.space();
    }
    out.text += "}";
    // A missing member shows only at the closing brace, which the count includes.
    if (fault == EnvelopeFault::MissingToken) envelope_error = {"missing field `token`", out.text.size()};
    if (fault == EnvelopeFault::MissingStep) envelope_error = {"missing field `step`", out.text.size()};
  }
  // A step with a fault comes in a sound envelope, and the other way round.
  if (step.error) {
    // step.error_at counts from the step's start, so step_at is added; counting over the whole
    // text also takes in line feeds before the step.
    out.error = *step.error + position_of(out.text, step_at + step.error_at);
  } else if (envelope_error) {
    out.error = envelope_error->first + position_of(out.text, envelope_error->second);
  }
  return out;
}

// What the server does with one line: the token first, then the request.
void check_server_path(std::string_view line, std::uint64_t seed) {
  // A sound request must give the same token from both readers. A refused one must name a position
  // inside the line and give a message that can be sent back.
  const std::string_view trimmed = trim_white_space(line);
  const auto request = read_request(trimmed);
  const auto token = read_request_token(trimmed);
  if (request) {
    ASSERT_EQ(token, request->token) << "seed " << seed << ": " << shown(line);
    return;
  }
  const std::string& message = request.error().message;
  // Searches from the back, as the message may quote input that holds the same words.
  const std::size_t at = message.rfind(" at line ");
  ASSERT_NE(at, std::string::npos) << "seed " << seed << ": " << message;
  std::size_t line_number = 0, column = 0;
  ASSERT_EQ(std::sscanf(message.c_str() + at, " at line %zu column %zu", &line_number, &column), 2) << message;
  ASSERT_GE(line_number, 1u);
  ASSERT_LE(column, trimmed.size()) << "seed " << seed << ": " << message;
  // Whatever the message holds, the answer can be written.
  std::string out;
  ASSERT_TRUE(write_response(bad_request_response(message), out)) << "seed " << seed << ": " << message;
  // A damaged line may hold broken UTF-8, and none of it may reach the answer.
  ASSERT_TRUE(orv::utf8::is_valid(out));
}

// ---- the properties ----

TEST(RequestModel, RandomRequestsReadToTheRecordsTheyWereMadeFrom) {
  orv::testing::for_each_model_seed(1, 3000, [&](std::uint64_t seed) {
    Maker m(seed);
    m.allow_line_feeds(m.chance(4));
    const StepText step = make_step(m, Fault::None);
    const RequestText request = make_request(m, step, EnvelopeFault::None);
    // The line as the server gets it: Unicode white space around it.
    static constexpr std::string_view kAround[] = {"", "", " ", "\r", "\xc2\xa0", "\xe3\x80\x80 \t"};
    const std::string line = std::string(m.one_of(kAround)) + request.text + std::string(m.one_of(kAround));
    // JSON allows only four white-space characters around a value, so the no-break and ideographic
    // spaces must be gone before reading.
    const std::string_view trimmed = trim_white_space(line);
    const auto read = read_request(trimmed);
    ASSERT_TRUE(read) << "seed " << seed << ": " << read.error().message << "\n" << shown(request.text);
    ASSERT_TRUE(*read == request.request) << "seed " << seed << ": " << shown(request.text);
    ASSERT_EQ(read_request_token(trimmed), request.request.token) << "seed " << seed;
  });
}

// Half the seeds fault the step and half the envelope, never both, so there is one error to
// expect, and its words and position are compared exactly.
TEST(RequestModel, OneThingWrongGivesItsOwnErrorWhereReadingMeetsIt) {
  constexpr Fault kStepFaults[] = {Fault::UnknownOp,      Fault::OpNotText,  Fault::NoOp,
                                   Fault::MissingField,   Fault::DuplicateField, Fault::WrongValue,
                                   Fault::DuplicateOp,    Fault::ExtraElements};
  constexpr EnvelopeFault kEnvelopeFaults[] = {EnvelopeFault::TokenNotText, EnvelopeFault::DuplicateToken,
                                               EnvelopeFault::MissingToken, EnvelopeFault::MissingStep,
                                               EnvelopeFault::ExtraElement, EnvelopeFault::ExtraComma};
  orv::testing::for_each_model_seed(1, 3000, [&](std::uint64_t seed) {
    Maker m(seed);
    m.allow_line_feeds(m.chance(4));
    const bool in_step = m.chance(2);
    StepText step = make_step(m, in_step ? m.one_of(kStepFaults) : Fault::None);
    const RequestText request = make_request(m, step, in_step ? EnvelopeFault::None : m.one_of(kEnvelopeFaults));
    // Read without trimming: the text starts and ends with its own brackets, so positions count
    // from its first byte.
    const auto read = read_request(request.text);
    if (!request.error) {
      // A fault the drawn kind cannot have (no field to get wrong).
      ASSERT_TRUE(read) << "seed " << seed << ": " << read.error().message << "\n" << shown(request.text);
      return;
    }
    ASSERT_FALSE(read) << "seed " << seed << ": read, expected " << *request.error << "\n" << shown(request.text);
    ASSERT_EQ(read.error().message, *request.error) << "seed " << seed << "\n" << shown(request.text);
    check_server_path(request.text, seed);
  });
}

// `cut` is always smaller than the size, so at least the closing bracket is missing and the text
// cannot be whole; it may also be empty.
TEST(RequestModel, ARequestCutShortEndsAtTheEndOfTheText) {
  orv::testing::for_each_model_seed(1, 2000, [&](std::uint64_t seed) {
    Maker m(seed);
    m.allow_line_feeds(m.chance(4));
    const RequestText request = make_request(m, make_step(m, Fault::None), EnvelopeFault::None);
    // Cut at a character boundary: the server has checked the line is UTF-8.
    std::size_t cut = m.pick(request.text.size());
    while (cut > 0 && (static_cast<unsigned char>(request.text[cut]) & 0xc0) == 0x80) --cut;
    const std::string_view text = std::string_view(request.text).substr(0, cut);
    const auto read = read_request(text);
    ASSERT_FALSE(read) << "seed " << seed << ": " << shown(text);
    const std::string& message = read.error().message;
    const std::string where = position_of(text, text.size());
    ASSERT_TRUE(message.ends_with(where)) << "seed " << seed << ": " << message << "\n" << shown(text);
    const std::string reason = message.substr(0, message.size() - where.size());
    // A lone half of a surrogate pair is refused at the end as well.
    ASSERT_TRUE(reason.starts_with("EOF while parsing") || reason == "lone leading surrogate in hex escape")
        << "seed " << seed << ": " << message << "\n" << shown(text);
    // No token is given even when the cut comes after it: the whole text has to be sound first.
    ASSERT_EQ(read_request_token(text), std::nullopt) << "seed " << seed;
  });
}

TEST(RequestModel, AnythingAfterTheRequestIsTrailing) {
  orv::testing::for_each_model_seed(1, 1000, [&](std::uint64_t seed) {
    Maker m(seed);
    const RequestText request = make_request(m, make_step(m, Fault::None), EnvelopeFault::None);
    static constexpr std::string_view kAfter[] = {"x", "{}", "[]", "\"\"", "0", ",", "}", "]", "\xc3\xa9", "\\"};
    const std::string gap = m.space();
    const std::string text = request.text + gap + std::string(m.one_of(kAfter));
    const auto read = read_request(text);
    ASSERT_FALSE(read) << "seed " << seed;
    EXPECT_EQ(read.error().message, "trailing characters" + position_of(text, request.text.size() + gap.size() + 1))
        << "seed " << seed << "\n" << shown(text);
    EXPECT_EQ(read_request_token(text), std::nullopt) << "seed " << seed;
  });
}

// A few random cuts, insertions and replacements; JSON's own pieces, broken
// UTF-8 and escapes as the insertions.
std::string damaged(Maker& m, std::string text) {
  // Some pieces can leave a request readable, others break it. The two long integers lie one
  // beyond the 64-bit ranges, and the NUL is given with its length, since a plain literal would
  // end before it.
  static constexpr std::string_view kSnippets[] = {
      "", "\"", "\\", ",", ":", "[", "]", "{", "}", " ", "\n", "0", "-", ".", "e", "1", "x",
      std::string_view("\0", 1), "\x01", "\x7f", "\xff", "\xc3", "\xed\xa0\x80", "\\u", "\\ud800", "\\udc00",
      "\\u0000", "null", "tru", "\"op\":", "\"op\":\"tap\"", "\"id\":", "\"token\":", "\"step\":", "[\"tap\"]",
      "{\"op\":\"wait_idle\"}", "1e400", "-0.5E-3", "18446744073709551616", "-9223372036854775809", "\"\\u00a0\"",
  };
  const std::size_t changes = 1 + m.pick(3);
  for (std::size_t i = 0; i < changes; ++i) {
    // May equal the size, which std::string allows for all four changes: erase then does nothing,
    // insert and replace append, and resize keeps the text.
    const std::size_t at = m.pick(text.size() + 1);
    switch (m.pick(4)) {
      case 0: text.erase(at, 1); break;
      case 1: text.insert(at, m.one_of(kSnippets)); break;
      case 2: text.replace(at, 1, m.one_of(kSnippets)); break;
      default: text.resize(at); break;
    }
  }
  return text;
}

// What damage does to a request is not known beforehand, so check_server_path takes either result
// and checks what must hold for it.
TEST(RequestModel, DamagedRequestsAreRefusedCleanlyOrReadWhole) {
  orv::testing::for_each_model_seed(1, 4000, [&](std::uint64_t seed) {
    Maker m(seed);
    m.allow_line_feeds(m.chance(4));
    const RequestText request = make_request(m, make_step(m, Fault::None), EnvelopeFault::None);
    check_server_path(damaged(m, request.text), seed);
    if (HasFatalFailure()) return;
  });
}

TEST(RequestModel, BigRequestsReadWithinTheLineLimit) {
  // The server takes lines of up to a mebibyte: texts, lists and unknown
  // members of that size read, and nesting stops at its limit wherever it is.
  Maker m(7);
  const std::string id(900'000, 'x');
  auto read = read_request(R"({"token":"t","step":{"op":"tap","id":")" + id + R"("}})");
  ASSERT_TRUE(read);
  EXPECT_EQ(std::get<steps::Tap>(read->step).id, id);

  std::string points;
  for (int i = 0; i < 60'000; ++i) points += i ? ",[1,2.5]" : "[1,2.5]";
  read = read_request(R"(["t",{"op":"touches","id":"map","points":[)" + points + "]}]");
  ASSERT_TRUE(read);
  EXPECT_EQ(std::get<steps::Touches>(read->step).points.size(), 60'000u);

  std::string unknown;
  // The same unknown name 100,000 times over, before and after the step: repeats are refused only
  // for known members.
  for (int i = 0; i < 100'000; ++i) unknown += ",\"n\":[]";
  read = read_request(R"({"token":"t")" + unknown + R"(,"step":["wait_idle"])" + unknown + "}");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->token, "t");

  // Request object, step object, then the value: 127 levels read, 128 do not.
  for (const bool array_envelope : {false, true}) {
    for (const int levels : {125, 126}) {
      const std::string value = std::string(static_cast<std::size_t>(levels), '[') + std::string(static_cast<std::size_t>(levels), ']');
      const std::string text = array_envelope ? R"(["t",{"op":"assert_value","id":"a","value":)" + value + "}]"
                                              : R"({"token":"t","step":{"op":"assert_value","id":"a","value":)" + value + "}}";
      read = read_request(text);
      if (levels == 125) {
        EXPECT_TRUE(read) << levels;
      } else {
        ASSERT_FALSE(read);
        // The error falls on the bracket that opens level 128, the 126th of the value. The search
        // starts from "value" because the array envelope has a bracket of its own at the front.
        EXPECT_EQ(read.error().message, "recursion limit exceeded" + position_of(text, text.find('[', text.find("value")) + 126));
      }
    }
  }
  // A mebibyte of opening brackets is refused at the 128th, so the depth of the recursion does not
  // grow with the input.
  const std::string brackets(1 << 20, '[');
  read = read_request(brackets);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message, "recursion limit exceeded at line 1 column 128");
  EXPECT_EQ(read_request_token(brackets), std::nullopt);
}

}  // namespace request_model
}  // namespace orv_script_protocol
