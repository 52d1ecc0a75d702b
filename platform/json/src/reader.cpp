#include "orv/json/reader.hpp"

#include "orv/base/hex.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

#include <fmt/format.h>

#include "orv/base/panic.hpp"
#include "orv/base/utf8.hpp"
#include "utf8_sequence.hpp"

namespace orv_json {
namespace {

constexpr std::string_view kEofValue = "EOF while parsing a value";
constexpr std::string_view kEofList = "EOF while parsing a list";
constexpr std::string_view kEofObject = "EOF while parsing an object";
constexpr std::string_view kEofString = "EOF while parsing a string";

bool is_whitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void Reader::require_open_level() const {
  // Asking for the next item outside any array or object is a caller's
  // fault, never the text's.
  if (depth_ == 0) orv::panic("JSON reader: no array or object is open");
}

Position Reader::position_at(std::size_t consumed) const {
  consumed = std::min(consumed, text_.size());
  const std::string_view before = text_.substr(0, consumed);
  Position position;
  position.line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t line_start = before.rfind('\n');
  position.column = line_start == std::string_view::npos ? consumed : consumed - line_start - 1;
  return position;
}

Error Reader::error_at(std::size_t consumed, std::string_view reason) const {
  const Position p = position_at(consumed);
  return Error{fmt::format("{} at line {} column {}", reason, p.line, p.column)};
}

std::unexpected<Error> Reader::fail_here(std::string_view reason, std::string_view at_end) const {
  if (pos_ >= text_.size()) return fail_at(text_.size(), at_end);
  return fail_at(pos_ + 1, reason);
}

void Reader::skip_whitespace() {
  while (pos_ < text_.size() && is_whitespace(text_[pos_])) ++pos_;
}

Next Reader::peek() {
  skip_whitespace();
  if (pos_ >= text_.size()) return Next::End;
  switch (text_[pos_]) {
    case 'n': return Next::Null;
    case 't':
    case 'f': return Next::Bool;
    case '"': return Next::String;
    case '[': return Next::Array;
    case '{': return Next::Object;
    case '-': return Next::Number;
    default: return is_digit(text_[pos_]) ? Next::Number : Next::Other;
  }
}

std::expected<void, Error> Reader::open(char bracket) {
  skip_whitespace();
  if (pos_ >= text_.size()) return fail_at(text_.size(), kEofValue);
  if (text_[pos_] != bracket) return fail_at(pos_ + 1, "expected value");
  if (depth_ == kMaxDepth) return fail_at(pos_ + 1, "recursion limit exceeded");
  ++pos_;
  ++depth_;
  has_items_[depth_] = false;
  return {};
}

std::expected<void, Error> Reader::begin_object() { return open('{'); }
std::expected<void, Error> Reader::begin_array() { return open('['); }

std::expected<std::optional<std::string>, Error> Reader::next_member() {
  require_open_level();
  skip_whitespace();
  if (pos_ >= text_.size()) return fail_at(text_.size(), kEofObject);
  char c = text_[pos_];
  if (c == '}') {
    ++pos_;
    --depth_;
    return std::nullopt;
  }
  if (has_items_[depth_]) {
    if (c != ',') return fail_at(pos_ + 1, "expected `,` or `}`");
    ++pos_;
    skip_whitespace();
    if (pos_ >= text_.size()) return fail_at(text_.size(), kEofValue);
    c = text_[pos_];
    if (c == '}') return fail_at(pos_ + 1, "trailing comma");
  }
  if (c != '"') return fail_at(pos_ + 1, "key must be a string");
  std::string name;
  if (auto read = read_string_into(name); !read) return std::unexpected(std::move(read.error()));
  skip_whitespace();
  if (pos_ >= text_.size()) return fail_at(text_.size(), kEofObject);
  if (text_[pos_] != ':') return fail_at(pos_ + 1, "expected `:`");
  ++pos_;
  has_items_[depth_] = true;
  return name;
}

std::expected<bool, Error> Reader::next_element() {
  require_open_level();
  skip_whitespace();
  if (pos_ >= text_.size()) return fail_at(text_.size(), kEofList);
  if (text_[pos_] == ']') {
    ++pos_;
    --depth_;
    return false;
  }
  if (has_items_[depth_]) {
    if (text_[pos_] != ',') return fail_at(pos_ + 1, "expected `,` or `]`");
    ++pos_;
    skip_whitespace();
    if (pos_ >= text_.size()) return fail_at(text_.size(), kEofValue);
    if (text_[pos_] == ']') return fail_at(pos_ + 1, "trailing comma");
  }
  has_items_[depth_] = true;
  return true;
}

std::expected<void, Error> Reader::end_array() {
  require_open_level();
  skip_whitespace();
  if (pos_ >= text_.size()) return fail_at(text_.size(), kEofList);
  if (text_[pos_] == ',') {
    std::size_t after = pos_ + 1;
    while (after < text_.size() && is_whitespace(text_[after])) ++after;
    if (after < text_.size() && text_[after] == ']') return fail_at(after + 1, "trailing comma");
  }
  if (text_[pos_] != ']') return fail_at(pos_ + 1, "trailing characters");
  ++pos_;
  --depth_;
  return {};
}

std::expected<void, Error> Reader::expect_literal(std::string_view word) {
  for (char expected : word) {
    if (pos_ >= text_.size()) return fail_at(text_.size(), kEofValue);
    if (text_[pos_] != expected) return fail_at(pos_ + 1, "expected ident");
    ++pos_;
  }
  return {};
}

std::expected<Value, Error> Reader::read_value() {
  switch (peek()) {
    case Next::End: return fail_at(text_.size(), kEofValue);
    case Next::Other: return fail_at(pos_ + 1, "expected value");
    case Next::Null:
      if (auto ok = expect_literal("null"); !ok) return std::unexpected(std::move(ok.error()));
      return Value();
    case Next::Bool: {
      const bool truth = text_[pos_] == 't';
      if (auto ok = expect_literal(truth ? "true" : "false"); !ok) {
        return std::unexpected(std::move(ok.error()));
      }
      return Value(truth);
    }
    case Next::Number: return read_number();
    case Next::String: {
      std::string text;
      if (auto ok = read_string_into(text); !ok) return std::unexpected(std::move(ok.error()));
      return Value(std::move(text));
    }
    case Next::Array: {
      if (auto ok = begin_array(); !ok) return std::unexpected(std::move(ok.error()));
      Array items;
      while (true) {
        auto more = next_element();
        if (!more) return std::unexpected(std::move(more.error()));
        if (!*more) break;
        auto item = read_value();
        if (!item) return item;
        items.push_back(std::move(*item));
      }
      return Value(std::move(items));
    }
    case Next::Object: {
      if (auto ok = begin_object(); !ok) return std::unexpected(std::move(ok.error()));
      Object members;
      while (true) {
        auto name = next_member();
        if (!name) return std::unexpected(std::move(name.error()));
        if (!*name) break;
        auto member = read_value();
        if (!member) return member;
        // A repeated name keeps the later value.
        members.insert_or_assign(std::move(**name), std::move(*member));
      }
      return Value(std::move(members));
    }
  }
  return fail_at(pos_ + 1, "expected value");
}

std::expected<void, Error> Reader::skip_value() {
  auto value = read_value();
  if (!value) return std::unexpected(std::move(value.error()));
  return {};
}

std::expected<std::string, Error> Reader::read_string() {
  skip_whitespace();
  if (pos_ >= text_.size()) return fail_at(text_.size(), kEofValue);
  if (text_[pos_] != '"') return fail_at(pos_ + 1, "expected value");
  std::string text;
  if (auto ok = read_string_into(text); !ok) return std::unexpected(std::move(ok.error()));
  return text;
}

std::expected<void, Error> Reader::read_string_into(std::string& out) {
  ++pos_;  // the opening quote
  while (true) {
    // Copy the longest run that needs no attention in one piece.
    const std::size_t run_start = pos_;
    while (pos_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
      ++pos_;
    }
    out.append(text_.data() + run_start, pos_ - run_start);
    if (pos_ >= text_.size()) return fail_at(text_.size(), kEofString);
    const auto c = static_cast<unsigned char>(text_[pos_]);
    if (c == '"') {
      ++pos_;
      return {};
    }
    if (c == '\\') {
      if (auto ok = read_escape(out); !ok) return ok;
    } else if (c < 0x20) {
      return fail_at(pos_ + 1, "control character (\\u0000-\\u001F) found while parsing a string");
    } else {
      const std::size_t length = detail::utf8_sequence_length(text_, pos_);
      if (length == 0) return fail_at(pos_ + 1, "invalid unicode code point");
      out.append(text_.data() + pos_, length);
      pos_ += length;
    }
  }
}

std::expected<void, Error> Reader::read_escape(std::string& out) {
  ++pos_;  // the backslash
  if (pos_ >= text_.size()) return fail_at(text_.size(), kEofString);
  const char c = text_[pos_++];
  switch (c) {
    case '"': out += '"'; return {};
    case '\\': out += '\\'; return {};
    case '/': out += '/'; return {};
    case 'b': out += '\b'; return {};
    case 'f': out += '\f'; return {};
    case 'n': out += '\n'; return {};
    case 'r': out += '\r'; return {};
    case 't': out += '\t'; return {};
    case 'u': break;
    default: return fail_at(pos_, "invalid escape");
  }
  auto read_hex4 = [this]() -> std::expected<char32_t, Error> {
    char32_t unit = 0;
    for (int i = 0; i < 4; ++i) {
      if (pos_ >= text_.size()) return fail_at(text_.size(), kEofString);
      const int digit = orv::hex_digit_value(text_[pos_]);
      if (digit < 0) return fail_at(pos_ + 1, "invalid escape");
      unit = unit * 16 + static_cast<char32_t>(digit);
      ++pos_;
    }
    return unit;
  };
  auto unit = read_hex4();
  if (!unit) return std::unexpected(std::move(unit.error()));
  char32_t code_point = *unit;
  if (code_point >= 0xDC00 && code_point <= 0xDFFF) {
    return fail_at(pos_, "lone trailing surrogate in hex escape");
  }
  if (code_point >= 0xD800 && code_point <= 0xDBFF) {
    // Only a pair forms a character; a lone half cannot be held as UTF-8.
    if (pos_ + 1 >= text_.size() || text_[pos_] != '\\' || text_[pos_ + 1] != 'u') {
      return fail_at(std::min(pos_ + 1, text_.size()), "lone leading surrogate in hex escape");
    }
    pos_ += 2;
    auto low = read_hex4();
    if (!low) return std::unexpected(std::move(low.error()));
    if (*low < 0xDC00 || *low > 0xDFFF) {
      return fail_at(pos_, "lone leading surrogate in hex escape");
    }
    code_point = 0x10000 + ((code_point - 0xD800) << 10) + (*low - 0xDC00);
  }
  orv::utf8::append(out, code_point);
  return {};
}

std::expected<Value, Error> Reader::read_number() {
  const std::size_t start = pos_;
  const bool negative = text_[pos_] == '-';
  if (negative) ++pos_;
  auto digit_here = [this] { return pos_ < text_.size() && is_digit(text_[pos_]); };
  if (pos_ >= text_.size()) return fail_at(text_.size(), kEofValue);
  if (!is_digit(text_[pos_])) return fail_at(pos_ + 1, "invalid number");

  // The integer part, accumulated while it fits.
  std::uint64_t magnitude = 0;
  bool fits = true;
  std::size_t integer_digits = 0;  // significant ones, leading zero excluded
  if (text_[pos_] == '0') {
    ++pos_;
    if (digit_here()) return fail_at(pos_ + 1, "invalid number");
  } else {
    while (digit_here()) {
      const auto digit = static_cast<std::uint64_t>(text_[pos_] - '0');
      if (magnitude > (UINT64_MAX - digit) / 10) fits = false;
      magnitude = magnitude * 10 + digit;
      ++integer_digits;
      ++pos_;
    }
  }

  bool is_float = false;
  std::size_t leading_fraction_zeros = 0;
  bool fraction_nonzero = false;
  if (pos_ < text_.size() && text_[pos_] == '.') {
    is_float = true;
    ++pos_;
    if (pos_ >= text_.size()) return fail_at(text_.size(), kEofValue);
    if (!digit_here()) return fail_at(pos_ + 1, "invalid number");
    while (digit_here()) {
      if (text_[pos_] != '0') fraction_nonzero = true;
      if (!fraction_nonzero) ++leading_fraction_zeros;
      ++pos_;
    }
  }
  std::int64_t exponent = 0;
  if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    is_float = true;
    ++pos_;
    bool exponent_negative = false;
    if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) {
      exponent_negative = text_[pos_] == '-';
      ++pos_;
    }
    if (pos_ >= text_.size()) return fail_at(text_.size(), kEofValue);
    if (!digit_here()) return fail_at(pos_ + 1, "invalid number");
    while (digit_here()) {
      exponent = std::min<std::int64_t>(exponent * 10 + (text_[pos_] - '0'), 1'000'000'000);
      ++pos_;
    }
    if (exponent_negative) exponent = -exponent;
  }

  if (!is_float && fits) {
    if (!negative) return Value(magnitude);
    // "-0" has no negative integer form; it stays a float to keep its sign.
    if (magnitude != 0 && magnitude <= static_cast<std::uint64_t>(INT64_MAX) + 1) {
      return Value(static_cast<std::int64_t>(0 - magnitude));
    }
  }

  double value = 0;
  const char* first = text_.data() + start;
  const char* last = text_.data() + pos_;
  auto [end, ec] = std::from_chars(first, last, value);
  if (ec == std::errc::result_out_of_range) {
    // Either past the largest double or below the smallest one. The decimal
    // magnitude of the leading digit tells which; tiny values read as zero.
    const std::int64_t scale =
        integer_digits > 0 ? static_cast<std::int64_t>(integer_digits)
                           : -static_cast<std::int64_t>(leading_fraction_zeros);
    if (exponent + scale > 0) return fail_at(pos_, "number out of range");
    value = negative ? -0.0 : 0.0;
  } else if (ec != std::errc() || end != last) {
    return fail_at(pos_, "invalid number");
  }
  return Value(value);
}

std::expected<void, Error> Reader::finish() {
  skip_whitespace();
  if (pos_ < text_.size()) return fail_at(pos_ + 1, "trailing characters");
  return {};
}

}  // namespace orv_json
