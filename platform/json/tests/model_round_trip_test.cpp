// Random documents and random damage to them, read by the reader and by a
// plain model written straight from the JSON grammar: both must accept the
// same texts with the same value, and refuse the others at the same line and
// column. What is read is written back and must read the same again.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "orv/base/utf8.hpp"
#include "orv/json/parse.hpp"
#include "orv/json/reader.hpp"
#include "orv/json/writer.hpp"

namespace orv_json {
namespace model_round_trip {

// A JSON value as the model sees it: floats by their bits, so -0.0 and 0.0
// differ, and object members in document order with repeats.
struct Tree {
  enum class Kind { Null, False, True, Unsigned, Negative, Float, String, Array, Object };
  Kind kind = Kind::Null;
  // For Unsigned the value itself, for Negative its 64-bit two's complement pattern, for Float the
  // bits of the double. The kind tells equal patterns apart: -1 and 18446744073709551615 both hold
  // 64 set bits.
  std::uint64_t number = 0;
  std::string text;
  std::vector<Tree> items;
  std::vector<std::pair<std::string, Tree>> members;
  // Compares every field, including those a kind doesn't use, so code that builds a tree must
  // leave unused fields at their defaults.
  friend bool operator==(const Tree&, const Tree&) = default;
};

// Member names in ascending byte order, the last of a repeated name kept.
Tree in_name_order(Tree tree) {
  for (Tree& item : tree.items) item = in_name_order(std::move(item));
  std::vector<std::pair<std::string, Tree>> kept;
  for (auto& [name, member] : tree.members) {
    // A later repeat takes the place of the earlier one: members b:1, a:2, b:3 leave b:3, a:2
    // here, and the sort then gives a:2, b:3.
    auto same = std::find_if(kept.begin(), kept.end(), [&](const auto& m) { return m.first == name; });
    if (same != kept.end()) same->second = in_name_order(std::move(member));
    else kept.emplace_back(name, in_name_order(std::move(member)));
  }
  // Names are unique by now, so the unstable sort has one possible result. std::string compares
  // bytes as unsigned, which puts a name starting with 0xC3 after "b".
  std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  tree.members = std::move(kept);
  return tree;
}

// Turns a read value into the model's form so that the two can be compared with ==. Members keep
// the order in which the object yields them, with no sorting here, so check tests that order too.
Tree from_value(const Value& value) {
  Tree tree;
  switch (value.kind()) {
    case Kind::Null: break;
    case Kind::Bool: tree.kind = *value.as_bool() ? Tree::Kind::True : Tree::Kind::False; break;
    case Kind::Number:
      switch (*value.number_kind()) {
        case NumberKind::NonNegative:
          tree.kind = Tree::Kind::Unsigned;
          tree.number = *value.as_u64();
          break;
        case NumberKind::Negative:
          tree.kind = Tree::Kind::Negative;
          tree.number = static_cast<std::uint64_t>(*value.as_i64());
          break;
        case NumberKind::Float:
          tree.kind = Tree::Kind::Float;
          tree.number = std::bit_cast<std::uint64_t>(*value.as_double());
          break;
      }
      break;
    case Kind::String:
      tree.kind = Tree::Kind::String;
      tree.text = *value.as_string();
      break;
    case Kind::Array:
      tree.kind = Tree::Kind::Array;
      for (const Value& item : *value.as_array()) tree.items.push_back(from_value(item));
      break;
    case Kind::Object:
      tree.kind = Tree::Kind::Object;
      for (const auto& [name, member] : *value.as_object()) tree.members.emplace_back(name, from_value(member));
      break;
  }
  return tree;
}

// The grammar of JSON read byte by byte. A refusal is the count of bytes
// read when it is found, the offending byte included, or the whole text at
// its end. Beyond the grammar: at most 127 open levels; strings are valid
// UTF-8 and escapes form characters (a surrogate half alone is refused once
// its four digits are read, or at the byte after them when no low half
// follows); integers keep an integer kind while they fit in 64 bits; a number
// past the largest double is refused once all its bytes are read.
class Plain {
 public:
  explicit Plain(std::string_view text) : text_(text) {}

  std::variant<Tree, std::size_t> read() {
    Tree tree;
    if (!value(tree)) return *refused_;
    whitespace();
    if (pos_ < text_.size()) return pos_ + 1;
    return tree;
  }

 private:
  bool refuse(std::size_t consumed) {
    refused_ = consumed;
    return false;
  }
  bool at_end() const { return pos_ >= text_.size(); }
  char here() const { return text_[pos_]; }
  // In "[1 2]" the 2 at index 3 is refused as 4. "[1" is refused as 2, its size, since at the end
  // there is no offending byte to add.
  bool refuse_here() { return refuse(at_end() ? text_.size() : pos_ + 1); }
  void whitespace() {
    while (!at_end() && std::string_view(" \t\n\r").find(here()) != std::string_view::npos) ++pos_;
  }
  static bool digit(char c) { return c >= '0' && c <= '9'; }
  static int hex(char c) {
    if (digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Expects a fresh tree, because nothing is cleared first: null relies on the default kind, and
  // strings and containers append to what is there. On failure the tree may be half filled, and
  // read drops it.
  bool value(Tree& out) {
    whitespace();
    if (at_end()) return refuse_here();
    switch (here()) {
      case '{': return object(out);
      case '[': return array(out);
      case '"': out.kind = Tree::Kind::String; return string(out.text);
      case 'n': return literal("null");
      case 't': out.kind = Tree::Kind::True; return literal("true");
      case 'f': out.kind = Tree::Kind::False; return literal("false");
      default: return here() == '-' || digit(here()) ? number(out) : refuse_here();
    }
  }

  bool literal(std::string_view word) {
    for (char c : word) {
      if (at_end() || here() != c) return refuse_here();
      ++pos_;
    }
    return true;
  }

  bool open() {
    // Tested before the bracket is consumed, so a refusal counts that bracket as the offending
    // byte. The limit is the reader's own constant, which keeps the two in step if it changes.
    if (depth_ == Reader::kMaxDepth) return refuse_here();
    ++depth_;
    ++pos_;
    return true;
  }

  // After an item: true with the closing bracket read, false with the
  // comma read (refused when the bracket follows it).
  std::optional<bool> after_item(char close) {
    whitespace();
    if (at_end() || (here() != ',' && here() != close)) {
      refuse_here();
      return std::nullopt;
    }
    if (here() == close) {
      ++pos_;
      --depth_;
      return true;
    }
    ++pos_;
    // Whitespace is skipped before the bracket test so that "[1, ]" is refused at the bracket, as
    // 5, and so that object finds its next name at once.
    whitespace();
    if (at_end() || here() == close) {
      refuse_here();
      return std::nullopt;
    }
    return false;
  }

  bool array(Tree& out) {
    out.kind = Tree::Kind::Array;
    if (!open()) return false;
    whitespace();
    if (at_end()) return refuse_here();
    if (here() == ']') {
      ++pos_;
      --depth_;
      return true;
    }
    while (true) {
      out.items.emplace_back();
      if (!value(out.items.back())) return false;
      const auto closed = after_item(']');
      if (!closed) return false;
      if (*closed) return true;
    }
  }

  bool object(Tree& out) {
    out.kind = Tree::Kind::Object;
    if (!open()) return false;
    whitespace();
    if (at_end()) return refuse_here();
    if (here() == '}') {
      ++pos_;
      --depth_;
      return true;
    }
    while (true) {
      // No end test is needed here: the checks above made it for the first member, and after_item
      // makes it for later ones, with whitespace already skipped.
      if (here() != '"') return refuse_here();
      std::string name;
      if (!string(name)) return false;
      whitespace();
      if (at_end() || here() != ':') return refuse_here();
      ++pos_;
      Tree member;
      if (!value(member)) return false;
      out.members.emplace_back(std::move(name), std::move(member));
      const auto closed = after_item('}');
      if (!closed) return false;
      if (*closed) return true;
    }
  }

  bool hex4(char32_t& unit) {
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      if (at_end() || hex(here()) < 0) return refuse_here();
      unit = unit * 16 + static_cast<char32_t>(hex(here()));
      ++pos_;
    }
    return true;
  }

  // A raw character of two to four bytes, decoded and then checked.
  bool raw_character(std::string& out) {
    const std::size_t lead_at = pos_;
    const auto lead = static_cast<unsigned char>(here());
    // The lead byte gives the length: 0xC3 two, 0xE2 three, 0xF0 four. A continuation byte such as
    // 0x80 gives 0, while 0xF8 and above fall through to 3, which is why the next line tests for
    // them as well.
    const std::size_t length = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead >= 0xF8 || lead_at + length > text_.size()) return refuse(lead_at + 1);
    // The mask leaves 5, 4 or 3 payload bits for lengths 2, 3 and 4. For C3 A9 that is 0x03, then
    // 0x03 << 6 | 0x29, which makes 0xE9.
    char32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(text_[lead_at + i]);
      if ((next & 0xC0) != 0x80) return refuse(lead_at + 1);
      code = code << 6 | (next & 0x3F);
    }
    // The smallest code that needs this length, to catch overlong forms: C0 AF decodes to 0x2F,
    // below 0x80. ED A0 80 gives 0xD800 and F4 90 80 80 gives 0x110000, which the other tests
    // refuse. Each refusal in this method counts up to the lead byte, whichever byte is at fault.
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return refuse(lead_at + 1);
    out.append(text_.substr(lead_at, length));
    pos_ += length;
    return true;
  }

  // Starts on the opening quote, which the caller has seen, and leaves pos_ after the closing one.
  // Text is appended to out, so out must come in empty.
  bool string(std::string& out) {
    ++pos_;
    while (true) {
      if (at_end()) return refuse_here();
      const auto c = static_cast<unsigned char>(here());
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c < 0x20) return refuse_here();
      if (c >= 0x80) {
        if (!raw_character(out)) return false;
        continue;
      }
      ++pos_;
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (at_end()) return refuse_here();
      const char escape = here();
      ++pos_;
      const std::string_view simple = "\"\\/bfnrt";
      const std::string_view meant = "\"\\/\b\f\n\r\t";
      if (const auto at = simple.find(escape); at != std::string_view::npos) {
        out += meant[at];
        continue;
      }
      if (escape != 'u') return refuse(pos_);
      char32_t code;
      if (!hex4(code)) return false;
      if (code >= 0xDC00 && code <= 0xDFFF) return refuse(pos_);
      if (code >= 0xD800 && code <= 0xDBFF) {
        if (pos_ + 1 >= text_.size() || here() != '\\' || text_[pos_ + 1] != 'u') return refuse_here();
        pos_ += 2;
        char32_t low;
        if (!hex4(low)) return false;
        if (low < 0xDC00 || low > 0xDFFF) return refuse(pos_);
        // Each half carries 10 bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      }
      orv::utf8::append(out, code);
    }
  }

  bool digits() {
    if (at_end() || !digit(here())) return refuse_here();
    while (!at_end() && digit(here())) ++pos_;
    return true;
  }

  bool number(Tree& out) {
    const std::size_t start = pos_;
    const bool negative = here() == '-';
    if (negative) ++pos_;
    if (!at_end() && here() == '0') {
      ++pos_;
      if (!at_end() && digit(here())) return refuse_here();
    } else if (!digits()) {
      return false;
    }
    bool integer = true;
    if (!at_end() && here() == '.') {
      ++pos_;
      integer = false;
      if (!digits()) return false;
    }
    if (!at_end() && (here() == 'e' || here() == 'E')) {
      ++pos_;
      integer = false;
      if (!at_end() && (here() == '+' || here() == '-')) ++pos_;
      if (!digits()) return false;
    }
    // strtoull and strtod need a terminated string, which the view doesn't promise, so the number
    // is copied out first.
    const std::string spelled(text_.substr(start, pos_ - start));
    if (integer) {
      // strtoull sets errno on overflow but doesn't clear it on success, so an old ERANGE would
      // pass for an overflow. The sign is skipped because strtoull would accept it and wrap the
      // result.
      errno = 0;
      const std::uint64_t magnitude = std::strtoull(spelled.c_str() + (negative ? 1 : 0), nullptr, 10);
      const bool fits = errno != ERANGE;
      if (fits && !negative) {
        out.kind = Tree::Kind::Unsigned;
        out.number = magnitude;
        return true;
      }
      // -0 fails the zero test and becomes the float -0.0, since an integer can't keep the sign.
      // The bound 2^63 is the magnitude of the least int64: -9223372036854775808 stays Negative,
      // and one less becomes a Float.
      if (fits && magnitude != 0 && magnitude <= std::uint64_t{1} << 63) {
        out.kind = Tree::Kind::Negative;
        out.number = 0 - magnitude;
        return true;
      }
    }
    const double value = std::strtod(spelled.c_str(), nullptr);
    if (std::isinf(value)) return refuse(pos_);
    out.kind = Tree::Kind::Float;
    out.number = std::bit_cast<std::uint64_t>(value);
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t depth_ = 0;
  std::optional<std::size_t> refused_;
};

std::string position_of(std::string_view text, std::size_t consumed) {
  const std::string_view before = text.substr(0, consumed);
  const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t line_start = before.rfind('\n');
  const std::size_t column = line_start == std::string_view::npos ? consumed : consumed - line_start - 1;
  return " at line " + std::to_string(line) + " column " + std::to_string(column);
}

// The pull interface walked over the whole document, values read whole only
// for scalars; members come in document order.
std::expected<Tree, Error> pull(Reader& reader) {
  Tree tree;
  switch (reader.peek()) {
    case Next::Array: {
      tree.kind = Tree::Kind::Array;
      if (auto ok = reader.begin_array(); !ok) return std::unexpected(ok.error());
      while (true) {
        auto more = reader.next_element();
        if (!more) return std::unexpected(more.error());
        if (!*more) return tree;
        auto item = pull(reader);
        if (!item) return item;
        tree.items.push_back(std::move(*item));
      }
    }
    case Next::Object: {
      tree.kind = Tree::Kind::Object;
      if (auto ok = reader.begin_object(); !ok) return std::unexpected(ok.error());
      while (true) {
        auto name = reader.next_member();
        if (!name) return std::unexpected(name.error());
        // An empty optional marks the end of the object, which keeps it apart from a member whose
        // name is the empty string.
        if (!*name) return tree;
        auto member = pull(reader);
        if (!member) return member;
        tree.members.emplace_back(std::move(**name), std::move(*member));
      }
    }
    default: {
      auto value = reader.read_value();
      if (!value) return std::unexpected(value.error());
      return from_value(*value);
    }
  }
}

void write_tree(Writer& writer, const Tree& tree) {
  using K = Tree::Kind;
  switch (tree.kind) {
    case K::Null: writer.null(); break;
    case K::False: writer.boolean(false); break;
    case K::True: writer.boolean(true); break;
    case K::Unsigned: writer.number(tree.number); break;
    // The cast picks the signed overload; passed as it is stored, -5 would go out as
    // 18446744073709551611.
    case K::Negative: writer.number(static_cast<std::int64_t>(tree.number)); break;
    case K::Float: writer.number(std::bit_cast<double>(tree.number)); break;
    case K::String: writer.string(tree.text); break;
    case K::Array:
      writer.begin_array();
      for (const Tree& item : tree.items) write_tree(writer, item);
      writer.end_array();
      break;
    case K::Object:
      writer.begin_object();
      for (const auto& [name, member] : tree.members) {
        writer.key(name);
        write_tree(writer, member);
      }
      writer.end_object();
      break;
  }
}

// Random documents (every escape, raw and escaped non-ASCII, names that
// repeat or are empty, numbers spelled every way JSON allows), the same
// damaged, and noise made of JSON's own pieces and broken UTF-8.
class Maker {
 public:
  // The seed fixes the whole run of documents, damage and noise, so a failing seed gives the same
  // texts again as long as the same calls are made in the same order.
  explicit Maker(std::uint64_t seed) : rng_(seed) {}

  // n must be at least 1, since n - 1 would wrap for 0. Results run from 0 to n - 1, so pick(20)
  // == 0 holds about one time in twenty.
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
  template <typename T, std::size_t N>
  const T& one_of(const T (&options)[N]) {
    // With a braced list the array is a temporary, so the result must be used within the same
    // expression, as the += callers do.
    return options[pick(N)];
  }

  std::string document() {
    std::string out;
    if (pick(20) == 0) {
      // Around the nesting limit.
      std::string closers;
      for (std::size_t levels = 124 + pick(6); levels > 0; --levels) {
        const bool array = pick(2);
        out += array ? "[" : "{\"\":";
        closers.insert(closers.begin(), array ? ']' : '}');
      }
      value(out, 0);
      return out + closers;
    }
    value(out, 0);
    return out;
  }

  void whitespace(std::string& out) {
    static constexpr std::string_view kSpaces[] = {"", "", "", " ", "\n", "\t", "\r\n  ", " \n\n"};
    out += one_of(kSpaces);
  }

  void value(std::string& out, int depth) {
    whitespace(out);
    // Past depth 4 the draw covers scalars alone, which ends the recursion. Up to there, three
    // draws in seven open a container.
    switch (depth > 4 ? pick(4) : pick(7)) {
      case 0: out += one_of({"null", "true", "false"}); break;
      case 1:
      case 2: number(out); break;
      case 3: string(out); break;
      case 4:
      case 5: {
        out += '[';
        // Now and then past the sizes where arrays and objects are built
        // another way.
        const std::size_t count = pick(12) == 0 ? 30 + pick(60) : pick(5);
        if (count == 0) whitespace(out);
        for (std::size_t i = 0; i < count; ++i) {
          if (i > 0) out += ',';
          // A large array puts its items three levels down at once, so large ones nest at most two
          // deep: from depth 0 the items are at 3, and those of a large array there are at 6, past
          // the cutoff.
          value(out, count > 5 ? depth + 3 : depth + 1);
        }
        out += ']';
        break;
      }
      default: {
        out += '{';
        const std::size_t count = pick(12) == 0 ? 30 + pick(60) : pick(5);
        if (count == 0) whitespace(out);
        for (std::size_t i = 0; i < count; ++i) {
          if (i > 0) out += ',';
          whitespace(out);
          if (pick(2)) out += one_of({"\"a\"", "\"b\"", "\"\"", "\"\\u0061\"", "\"\xc3\xa9\"", "\"B\""});
          else string(out);
          whitespace(out);
          out += ':';
          value(out, count > 5 ? depth + 3 : depth + 1);
        }
        whitespace(out);
        out += '}';
        break;
      }
    }
    whitespace(out);
  }

  void string(std::string& out) {
    // The pieces are JSON source, not decoded text. Each is valid inside a string by itself, with
    // surrogate pairs kept whole, so any run of them is valid too.
    static constexpr std::string_view kPieces[] = {
        "a", "Tokyo", "0123456789abcdefghij", " ", "/", "\x7f", "'",
        "\xc3\xa9", "\xe2\x82\xac", "\xef\xbf\xbf", "\xee\x80\x80", "\xf0\x9f\x98\x80", "\xf4\x8f\xbf\xbf",
        "\\\"", "\\\\", "\\/", "\\b", "\\f", "\\n", "\\r", "\\t",
        "\\u0000", "\\u001f", "\\u0020", "\\u00E9", "\\u20ac", "\\uFFFF", "\\ud7ff", "\\ue000",
        "\\ud83d\\ude00", "\\uDBFF\\uDFFF", "\\uD800\\uDC00",
    };
    out += '"';
    const std::size_t count = pick(4) == 0 ? pick(40) : pick(5);
    for (std::size_t i = 0; i < count; ++i) out += one_of(kPieces);
    out += '"';
  }

  void number(std::string& out) {
    // Spellings at the borders of the number kinds, such as 18446744073709551615 and the next
    // integer up, and of the double range. Some, like -1e309, are out of range, so document can
    // return a text that must be refused.
    static constexpr std::string_view kEdges[] = {
        "0", "-0", "-0.0", "0.0e-0", "1", "-1", "9007199254740992", "9007199254740993",
        "-9007199254740993", "18446744073709551615", "18446744073709551616", "-9223372036854775808",
        "-9223372036854775809", "1e308", "1.7976931348623157e308", "1.7976931348623158e308",
        "1.7976931348623159e308", "-1e309", "1e-324", "-1e-324", "2e-324", "3e-324", "5e-324",
        "2.4703282292062327e-324", "2.4703282292062328e-324", "2.2250738585072011e-308",
        "2.2250738585072014e-308", "1e-400", "0e999999999999", "1E+0000000002", "1e-0000",
        "0.1000000000000000055511151231257827021181583404541015625", "123456789012345678901234567890e-10",
        "1e999999999999", "1e-999999999999", "0.0000000000000000000000000000001e30", "100000000000000000000000e-23",
        "9007199254740993.0", "4503599627370497.5", "1.00000000000000011102230246251565404236316680908203125",
        "7.2057594037927933e16", "123.456e-789", "17976931348623157e292", "0.00000e-5", "10.0E+001",
    };
    switch (pick(4)) {
      case 0: out += one_of(kEdges); break;
      case 1: {
        // Any finite double, in its shortest form or with every digit.
        double value;
        // Drawn by bits, so small and large exponents are equally likely. Infinities and NaN are
        // drawn again, since JSON has no spelling for them.
        do value = std::bit_cast<double>(std::uniform_int_distribution<std::uint64_t>()(rng_));
        while (!std::isfinite(value));
        char buffer[64];
        if (pick(2)) out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
        else out.append(buffer, std::snprintf(buffer, sizeof buffer, "%.17e", value));
        break;
      }
      default: {
        if (pick(2)) out += '-';
        const std::size_t integer_digits = pick(3) == 0 ? 1 + pick(25) : 1 + pick(4);
        out += pick(4) == 0 ? '0' : static_cast<char>('1' + pick(9));
        if (out.back() != '0') {
          for (std::size_t i = 1; i < integer_digits; ++i) out += static_cast<char>('0' + pick(10));
        }
        if (pick(2)) {
          out += '.';
          const std::size_t fraction = 1 + (pick(3) == 0 ? pick(30) : pick(4));
          for (std::size_t i = 0; i < fraction; ++i) out += static_cast<char>('0' + pick(10));
        }
        if (pick(2)) {
          out += pick(2) ? 'e' : 'E';
          out += one_of({"", "+", "-"});
          if (pick(3) == 0) out += "00";
          out += std::to_string(pick(3) == 0 ? pick(400) : pick(25));
        }
      }
    }
  }

  // A few random cuts, insertions and replacements.
  std::string damaged(std::string text) {
    const std::size_t changes = 1 + pick(3);
    for (std::size_t i = 0; i < changes; ++i) {
      // The position may equal the length, where erase does nothing and insert and replace append;
      // beyond it they would throw. It is drawn afresh for each change because the length changes
      // too.
      const std::size_t at = pick(text.size() + 1);
      switch (pick(4)) {
        case 0: text.erase(at, 1); break;
        case 1: text.insert(at, snippet()); break;
        case 2: text.replace(at, 1, snippet()); break;
        default: text.resize(at); break;
      }
    }
    return text;
  }

  // Snippets strung together at random.
  std::string noise() {
    std::string text;
    for (std::size_t count = pick(12); count > 0; --count) text += snippet();
    return text;
  }

 private:
  std::string_view snippet() {
    // The NUL needs its length spelled out, since a view made from the literal alone would be
    // empty. Pieces can join into something valid, as \xc3 followed by \x80 does inside a string,
    // so the verdict is left to the model.
    static constexpr std::string_view kSnippets[] = {
        "", "\"", "\\", ",", ":", "[", "]", "{", "}", " ", "\n", "0", "-", ".", "e", "+", "1", "x",
        std::string_view("\0", 1), "\x01", "\x1f", "\x7f", "\xff", "\xc3", "\xc0\xaf", "\xe0\x9f\xbf",
        "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xf0\x8f\xbf\xbf", "\xe2\x82", "\x80", "\\u", "\\ud800",
        "\\udc00", "\\uD83D\\uDE00", "\\x", "\\u12", "null", "tru", "t", "\xc3\xa9", "\xef\xbb\xbf",
        "\"a\":", "1e400", "-0.5E-3", "[]", "{}", "\t", "\r",
    };
    return one_of(kSnippets);
  }

  std::mt19937_64 rng_;
};

std::string shown(std::string_view text) {
  std::string out;
  for (unsigned char c : text.substr(0, 400)) {
    if (c >= 0x20 && c < 0x7f) out += static_cast<char>(c);
    else out += fmt::format("\\x{:02x}", c);
  }
  return out;
}

// One document through the reader, the pull reader and the model.
void check(std::string_view text) {
  const auto expected = Plain(text).read();
  const auto read = parse(text);
  Reader reader(text);
  auto pulled = pull(reader);
  if (pulled) {
    // pull stops after the top value, so "1 2" would pass without finish, which looks at what
    // follows. Its error then replaces the tree.
    if (auto end = reader.finish(); !end) pulled = std::unexpected(end.error());
  }

  if (const auto* refused = std::get_if<std::size_t>(&expected)) {
    const std::string where = position_of(text, *refused);
    RC_ASSERT_FALSE(read.has_value());
    // The model knows where a text fails but not in what words, so just the end of the message is
    // compared with it. The two readers' messages must match in full.
    RC_ASSERT(read.error().message.ends_with(where));
    RC_ASSERT_FALSE(pulled.has_value());
    RC_ASSERT(pulled.error().message == read.error().message);
    return;
  }
  const Tree& tree = std::get<Tree>(expected);
  RC_ASSERT(read.has_value());
  RC_ASSERT(pulled.has_value());
  // pull keeps document order and repeats, while a parsed value has its names sorted and unique,
  // so each is compared with its own form of the tree.
  RC_ASSERT(*pulled == tree);
  const Tree ordered = in_name_order(tree);
  RC_ASSERT(from_value(*read) == ordered);

  // Written back, a value reads as itself, members in name order.
  const auto written = to_json(*read);
  RC_ASSERT(written.has_value());
  // Read back by the model and not by parse, so a mistake shared by writer and reader would still
  // show. Kinds are compared too: a Float of 2.0 has to be written with a point or an exponent, or
  // it would come back Unsigned.
  const auto reread = Plain(*written).read();
  RC_ASSERT(std::holds_alternative<Tree>(reread));
  RC_ASSERT(std::get<Tree>(reread) == ordered);

  // Streamed in document order, repeats and all, it reads as the same tree.
  std::string streamed;
  Writer writer(streamed);
  write_tree(writer, tree);
  RC_ASSERT(writer.ok());
  const auto restreamed = Plain(streamed).read();
  RC_ASSERT(std::holds_alternative<Tree>(restreamed));
  RC_ASSERT(std::get<Tree>(restreamed) == tree);
}

// Each seed checks 8 documents, 8 damaged forms of each and 8 noise texts, 80 in all. RapidCheck
// prints the log with a failing case, and the last text logged is the one that failed.
RC_GTEST_PROP(ModelRoundTrip, ReaderWriterAndPullReaderAgreeWithThePlainGrammar, ()) {
  Maker maker(*rc::gen::arbitrary<std::uint64_t>());
  for (int document = 0; document < 8; ++document) {
    const std::string text = maker.document();
    RC_LOG() << shown(text) << "\n";
    check(text);
    for (int damage = 0; damage < 8; ++damage) {
      const std::string broken = maker.damaged(text);
      RC_LOG() << shown(broken) << "\n";
      check(broken);
    }
    const std::string noise = maker.noise();
    RC_LOG() << shown(noise) << "\n";
    check(noise);
  }
}

}  // namespace model_round_trip
}  // namespace orv_json
