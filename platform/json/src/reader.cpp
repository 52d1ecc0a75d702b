/*
 * Reads JSON text through a single cursor, pos_, in two ways. A caller can step through it with
 * begin_object or begin_array, then next_member or next_element, reading one value after each; or
 * read_value builds a whole value by recursion through build. Both share depth_ and the string
 * scanner. The inner functions return false and leave the error in failure_, which the public ones
 * hand out through take_failure. Finished items wait in pending blocks shared by all levels until
 * their array or object closes.
 */
#include "orv/json/reader.hpp"

#include "orv/base/hex.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

#include <fmt/format.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "building.hpp"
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

// The working space of whole-value reading, kept for the thread's next
// reader so that reading many small documents does not grow it afresh
// each time; what a large document needed is not kept.
struct WorkingSpace {
  static constexpr std::size_t kKeptItems = 4096;
  Array items;
  Object members;
  std::vector<std::uint32_t> order;
};
thread_local WorkingSpace working_space;

// Builds into a value known to be null, which needs no releasing.
void fill(Value& fresh, Value&& value) { new (&fresh) Value(std::move(value)); }

}  // namespace

Reader::Reader(std::string_view text) : text_(text) {
  // Swapping leaves the thread's slots empty, so a second reader alive on the same thread starts
  // with blocks of its own instead of sharing these.
  std::swap(pending_items_, working_space.items);
  std::swap(pending_members_, working_space.members);
  std::swap(order_scratch_, working_space.order);
}

Reader::~Reader() {
  pending_items_.clear();
  pending_members_.clear();
  // Goes back only if small enough and if the slot is still empty; another reader on this thread
  // may have returned its own block first. Otherwise the block is freed with this reader.
  if (pending_items_.capacity() <= WorkingSpace::kKeptItems && working_space.items.capacity() == 0) {
    std::swap(pending_items_, working_space.items);
  }
  if (detail::ObjectAccess::capacity(pending_members_) <= WorkingSpace::kKeptItems &&
      detail::ObjectAccess::capacity(working_space.members) == 0) {
    std::swap(pending_members_, working_space.members);
  }
  if (order_scratch_.capacity() <= WorkingSpace::kKeptItems && working_space.order.capacity() == 0) {
    std::swap(order_scratch_, working_space.order);
  }
}

// Without this check, closing would take depth_ below zero, and has_items_ would be read for a
// level that open never set up.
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
  // A copy the compiler can keep in registers: stores to pos_ might
  // otherwise alias the length of text_.
  const std::string_view text = text_;
  while (pos_ < text.size() && is_whitespace(text[pos_])) ++pos_;
}

// Judges by the first byte and consumes nothing but white space, so "nope" is reported as Null and
// fails later, when the literal is read.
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
  // Tested before the increment, so depth_ never exceeds kMaxDepth, which is also the highest
  // index used in has_items_.
  if (depth_ == kMaxDepth) return fail_at(pos_ + 1, "recursion limit exceeded");
  ++pos_;
  ++depth_;
  // Clears what an earlier array or object at this depth left behind. Without it, the second inner
  // array of [[1],[2]] would expect a comma before its 2.
  has_items_[depth_] = false;
  return {};
}

std::expected<void, Error> Reader::begin_object() { return open('{'); }
std::expected<void, Error> Reader::begin_array() { return open('['); }

// Returns the name with the cursor just past the colon, so the caller must read or skip the value
// before calling again. An empty result means the closing brace was consumed and the level is
// gone.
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
  std::string_view text;
  if (!scan_string(text)) return take_failure();
  // Copied because the view may point into unescaped_, which the next string with an escape
  // overwrites.
  std::string name(text);
  skip_whitespace();
  if (pos_ >= text_.size()) return fail_at(text_.size(), kEofObject);
  if (text_[pos_] != ':') return fail_at(pos_ + 1, "expected `:`");
  ++pos_;
  has_items_[depth_] = true;
  return name;
}

// True leaves the cursor on the first byte of an element, which the caller must read before the
// next call. False means the bracket was consumed and the level closed.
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

// Closes an array whose elements the caller has counted itself. It must not follow a next_element
// that returned false, because that call has already closed the level. With [1, 2] and one element
// read, the comma gives "trailing characters"; with [1,] the bracket after it gives "trailing
// comma".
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

// Starts exactly at pos_, so white space must already be skipped, as peek does.
std::expected<void, Error> Reader::expect_literal(std::string_view word) {
  if (!build_literal(word)) return take_failure();
  return {};
}

// Returns false so that a caller can record the error and leave in one statement.
bool Reader::failed(std::size_t consumed, std::string_view reason) {
  failure_ = error_at(consumed, reason);
  return false;
}

// Call it only after an inner function returned false: failure_ must hold an error, since it is
// dereferenced unchecked.
std::unexpected<Error> Reader::take_failure() {
  Error error = std::move(*failure_);
  failure_.reset();
  return std::unexpected(std::move(error));
}

std::expected<Value, Error> Reader::read_value() {
  Value out;
  if (!build(out)) {
    // Whatever was half built goes; the reader cannot go on after an error.
    pending_items_.clear();
    pending_members_.clear();
    return take_failure();
  }
  return out;
}

// Expects out to be null, because fill constructs over it without releasing anything. Recursion
// runs through build_array and build_object, and kMaxDepth bounds it.
bool Reader::build(Value& out) {
  // A copy the compiler can keep in registers: stores to pos_ might
  // otherwise alias the length of text_.
  const std::string_view text = text_;
  skip_whitespace();
  if (pos_ >= text.size()) return failed(text.size(), kEofValue);
  switch (text[pos_]) {
    case '{': return build_object(out);
    case '[': return build_array(out);
    case '"': {
      std::string_view scanned;
      if (!scan_string(scanned)) return false;
      fill(out, Value(scanned));
      return true;
    }
    case 'n':
      // Filling before the word is checked is harmless: on a mismatch read_value discards the
      // result.
      fill(out, Value());
      return build_literal("null");
    case 't':
      fill(out, Value(true));
      return build_literal("true");
    case 'f':
      fill(out, Value(false));
      return build_literal("false");
    default:
      if (text[pos_] == '-' || is_digit(text[pos_])) return build_number(out);
      return failed(pos_ + 1, "expected value");
  }
}

// Checks the letters of the word and not what follows. In "nullx" the x is left for the next step
// to reject.
bool Reader::build_literal(std::string_view word) {
  for (char expected : word) {
    if (pos_ >= text_.size()) return failed(text_.size(), kEofValue);
    if (text_[pos_] != expected) return failed(pos_ + 1, "expected ident");
    ++pos_;
  }
  return true;
}

// Moves to the next item or the closing bracket for both arrays and objects. The caller's first
// flag does the work that has_items_ does for stepwise reading. On Item the cursor is on a byte
// inside the text, so callers may look at it without a bounds check; on Close the bracket is
// consumed and depth_ lowered.
Reader::Step Reader::next_step(bool first, char close, std::string_view at_end) {
  // A copy the compiler can keep in registers: stores to pos_ might
  // otherwise alias the length of text_.
  const std::string_view text = text_;
  auto stop = [this](std::size_t consumed, std::string_view reason) {
    failed(consumed, reason);
    return Step::Failed;
  };
  skip_whitespace();
  if (pos_ >= text.size()) return stop(text.size(), at_end);
  if (text[pos_] == close) {
    ++pos_;
    --depth_;
    return Step::Close;
  }
  if (!first) {
    if (text[pos_] != ',') {
      return stop(pos_ + 1, close == ']' ? "expected `,` or `]`" : "expected `,` or `}`");
    }
    ++pos_;
    skip_whitespace();
    if (pos_ >= text.size()) return stop(text.size(), kEofValue);
    // A closing bracket is accepted right after the opening one or after an item, but not after a
    // comma.
    if (text[pos_] == close) return stop(pos_ + 1, "trailing comma");
  }
  return Step::Item;
}

bool Reader::build_array(Value& out) {
  if (depth_ == kMaxDepth) return failed(pos_ + 1, "recursion limit exceeded");
  ++pos_;
  ++depth_;
  // Marks where this array's items begin in the shared block. For [1,[2,3]] the inner array starts
  // at 1, the block grows to 1, 2, 3, and take cuts off 2 and 3; the finished inner array is then
  // appended behind the 1.
  const std::size_t start = pending_items_.size();
  for (bool first = true;; first = false) {
    const Step step = next_step(first, ']', kEofList);
    if (step == Step::Failed) return false;
    if (step == Step::Close) break;
    // Built in a local, not in a pending slot: nested arrays append to the same block and may move
    // it while this item is being built.
    Value item;
    if (!build(item)) return false;
    detail::ArrayAccess::append(pending_items_, std::move(item));
  }
  fill(out, Value(detail::ArrayAccess::take(pending_items_, start)));
  return true;
}

bool Reader::build_object(Value& out) {
  const std::string_view text = text_;  // see next_step
  if (depth_ == kMaxDepth) return failed(pos_ + 1, "recursion limit exceeded");
  ++pos_;
  ++depth_;
  const std::size_t start = pending_members_.size();
  for (bool first = true;; first = false) {
    const Step step = next_step(first, '}', kEofObject);
    if (step == Step::Failed) return false;
    if (step == Step::Close) break;
    if (text[pos_] != '"') return failed(pos_ + 1, "key must be a string");
    std::string_view scanned;
    if (!scan_string(scanned)) return false;
    // The name needs its own copy before the value is built, since strings inside the value may
    // overwrite unescaped_.
    String name(scanned);
    skip_whitespace();
    if (pos_ >= text.size()) return failed(text.size(), kEofObject);
    if (text[pos_] != ':') return failed(pos_ + 1, "expected `:`");
    ++pos_;
    Value member;
    if (!build(member)) return false;
    // Repeated names are all appended here; take sorts them and keeps the last, so {"a":1,"a":2}
    // gives a = 2.
    detail::ObjectAccess::append(pending_members_, std::move(name), std::move(member));
  }
  fill(out, Value(detail::ObjectAccess::take(pending_members_, start, order_scratch_)));
  return true;
}

std::expected<void, Error> Reader::skip_value() {
  // Builds the value and throws it away, so a skipped value must be as well formed as one that is
  // kept.
  auto value = read_value();
  if (!value) return std::unexpected(std::move(value.error()));
  return {};
}

std::expected<std::string, Error> Reader::read_string() {
  skip_whitespace();
  if (pos_ >= text_.size()) return fail_at(text_.size(), kEofValue);
  if (text_[pos_] != '"') return fail_at(pos_ + 1, "expected value");
  std::string_view text;
  if (!scan_string(text)) return take_failure();
  return std::string(text);
}

namespace {

// Bytes a string scan stops at: the closing quote, an escape, a control
// character, or the lead of a multi-byte sequence to be checked.
bool stops_scan(unsigned char c) { return c == '"' || c == '\\' || c < 0x20 || c >= 0x80; }

// The first byte from `pos` on where a string scan stops, or the size.
std::size_t find_stop(std::string_view text, std::size_t pos) {
  // Tests 16 bytes at a time where SSE2 is available. The loop at the end handles the last bytes,
  // fewer than 16, or the whole text without SSE2.
  const char* data = text.data();
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  // As signed bytes, "below 0x20" also takes in 0x80 and above.
  const __m128i space = _mm_set1_epi8(0x20);
  // A full 16 bytes must remain, so the load never reads past the end of the text.
  while (pos + 16 <= text.size()) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
    const __m128i escapes = _mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash));
    const __m128i stops = _mm_or_si128(escapes, _mm_cmplt_epi8(chunk, space));
    const int mask = _mm_movemask_epi8(stops);
    // Bit i of the mask stands for byte i, so the lowest set bit is the first stop: a mask of
    // binary 101000 gives pos + 3. The zero test must come first because __builtin_ctz is
    // undefined for 0.
    if (mask != 0) return pos + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    pos += 16;
  }
#endif
  while (pos < text.size() && !stops_scan(static_cast<unsigned char>(data[pos]))) ++pos;
  return pos;
}

}  // namespace

// Expects pos_ on the opening quote and leaves it past the closing one. A string without escapes
// comes back as a view into the text, with no copy; otherwise the view is into unescaped_ and
// lasts until the next string that has an escape.
bool Reader::scan_string(std::string_view& out) {
  // A copy the compiler can keep in registers: stores to pos_ might
  // otherwise alias the length of text_.
  const std::string_view text = text_;
  ++pos_;  // the opening quote
  const std::size_t run_start = pos_;
  while (true) {
    pos_ = find_stop(text, pos_);
    if (pos_ >= text.size()) return failed(text.size(), kEofString);
    const auto c = static_cast<unsigned char>(text[pos_]);
    if (c == '"') {
      out = text.substr(run_start, pos_ - run_start);
      ++pos_;
      return true;
    }
    if (c == '\\') break;
    if (c < 0x20) return failed(pos_ + 1, "control character (\\u0000-\\u001F) found while parsing a string");
    // A length of 0 marks an invalid sequence. A valid one is skipped whole, because its
    // continuation bytes would stop the scan again.
    const std::size_t length = detail::utf8_sequence_length(text, pos_);
    if (length == 0) return failed(pos_ + 1, "invalid unicode code point");
    pos_ += length;
  }
  // An escape: from here on the text is decoded into unescaped_.
  if (!unescape(run_start)) return false;
  out = unescaped_;
  return true;
}

bool Reader::unescape(std::size_t run_start) {
  // A copy the compiler can keep in registers: stores to pos_ might
  // otherwise alias the length of text_.
  const std::string_view text = text_;
  // Takes over the part already scanned, up to the first backslash. For ab\ncd this stores ab,
  // read_escape adds the line break, and the next round appends cd.
  unescaped_.assign(text.data() + run_start, pos_ - run_start);
  while (true) {
    const std::size_t start = pos_;
    pos_ = find_stop(text, pos_);
    unescaped_.append(text.data() + start, pos_ - start);
    if (pos_ >= text.size()) return failed(text.size(), kEofString);
    const auto c = static_cast<unsigned char>(text[pos_]);
    if (c == '"') {
      ++pos_;
      return true;
    }
    if (c == '\\') {
      if (!read_escape(unescaped_)) return false;
    } else if (c < 0x20) {
      return failed(pos_ + 1, "control character (\\u0000-\\u001F) found while parsing a string");
    } else {
      const std::size_t length = detail::utf8_sequence_length(text, pos_);
      if (length == 0) return failed(pos_ + 1, "invalid unicode code point");
      unescaped_.append(text.data() + pos_, length);
      pos_ += length;
    }
  }
}

bool Reader::read_escape(std::string& out) {
  ++pos_;  // the backslash
  if (pos_ >= text_.size()) return failed(text_.size(), kEofString);
  // The cursor moves past the escape letter here, so the error below passes pos_ and not pos_ + 1
  // to count that letter once.
  const char c = text_[pos_++];
  switch (c) {
    case '"': out += '"'; return true;
    case '\\': out += '\\'; return true;
    case '/': out += '/'; return true;
    case 'b': out += '\b'; return true;
    case 'f': out += '\f'; return true;
    case 'n': out += '\n'; return true;
    case 'r': out += '\r'; return true;
    case 't': out += '\t'; return true;
    case 'u': break;
    default: return failed(pos_, "invalid escape");
  }
  // Reads exactly four hex digits, most significant first: 00e9 gives 14 * 16 + 9 = 233. Running
  // out of text is reported as an unfinished string, not as a bad escape.
  auto read_hex4 = [this](char32_t& unit) {
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      if (pos_ >= text_.size()) return failed(text_.size(), kEofString);
      const int digit = orv::hex_digit_value(text_[pos_]);
      if (digit < 0) return failed(pos_ + 1, "invalid escape");
      unit = unit * 16 + static_cast<char32_t>(digit);
      ++pos_;
    }
    return true;
  };
  char32_t code_point;
  if (!read_hex4(code_point)) return false;
  // A low half is valid only after a high one, and that case is consumed below, so meeting one
  // here means it stands alone.
  if (code_point >= 0xDC00 && code_point <= 0xDFFF) {
    return failed(pos_, "lone trailing surrogate in hex escape");
  }
  if (code_point >= 0xD800 && code_point <= 0xDBFF) {
    // Only a pair forms a character; a lone half cannot be held as UTF-8.
    if (pos_ + 1 >= text_.size() || text_[pos_] != '\\' || text_[pos_ + 1] != 'u') {
      return failed(std::min(pos_ + 1, text_.size()), "lone leading surrogate in hex escape");
    }
    pos_ += 2;
    char32_t low;
    if (!read_hex4(low)) return false;
    if (low < 0xDC00 || low > 0xDFFF) return failed(pos_, "lone leading surrogate in hex escape");
    // Each half carries 10 bits. D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
    code_point = 0x10000 + ((code_point - 0xD800) << 10) + (low - 0xDC00);
  }
  orv::utf8::append(out, code_point);
  return true;
}

// Checks the number's grammar and gathers its digits in one pass, then picks the cheapest form
// that is right: an integer if it fits, a double by one exact operation, or std::from_chars over
// the same text.
bool Reader::build_number(Value& out) {
  // A copy the compiler can keep in registers: stores to pos_ might
  // otherwise alias the length of text_.
  const std::string_view text = text_;
  const std::size_t start = pos_;
  const bool negative = text[pos_] == '-';
  if (negative) ++pos_;
  auto digit_here = [this, text] { return pos_ < text.size() && is_digit(text[pos_]); };
  if (pos_ >= text.size()) return failed(text.size(), kEofValue);
  if (!is_digit(text[pos_])) return failed(pos_ + 1, "invalid number");

  // The integer part, accumulated while it fits.
  std::uint64_t magnitude = 0;
  bool fits = true;
  std::size_t integer_digits = 0;  // significant ones, leading zero excluded
  if (text[pos_] == '0') {
    ++pos_;
    // A leading zero must stand alone, so 01 is rejected while 0, 0.5 and 0e1 pass.
    if (digit_here()) return failed(pos_ + 1, "invalid number");
  } else {
    while (digit_here()) {
      const auto digit = static_cast<std::uint64_t>(text[pos_] - '0');
      // Tests before multiplying, as unsigned overflow would wrap silently. 18446744073709551615
      // still fits; with a final 6 it does not. The wrapped magnitude is never used as a value,
      // because fits also rules out the exact path.
      if (magnitude > (UINT64_MAX - digit) / 10) fits = false;
      magnitude = magnitude * 10 + digit;
      ++integer_digits;
      ++pos_;
    }
  }

  const bool is_float = pos_ < text.size() && (text[pos_] == '.' || text[pos_] == 'e' || text[pos_] == 'E');
  // An integer too large for 64 bits falls through and becomes a float.
  if (!is_float && fits) {
    if (!negative) {
      fill(out, Value(magnitude));
      return true;
    }
    // "-0" has no negative integer form; it stays a float to keep its sign.
    if (magnitude != 0 && magnitude <= static_cast<std::uint64_t>(INT64_MAX) + 1) {
      // Negating in unsigned arithmetic lets -9223372036854775808 through, whose magnitude does
      // not fit a signed 64-bit integer.
      fill(out, Value(static_cast<std::int64_t>(0 - magnitude)));
      return true;
    }
  }

  // While the digits, as one integer, stay below 2^53 they are exact as a
  // double, and so is any power of ten up to 10^22: one division or
  // multiplication then gives the correctly rounded value directly.
  constexpr std::uint64_t kExactLimit = std::uint64_t{1} << 53;
  std::uint64_t significand = magnitude;
  bool exact = fits && magnitude < kExactLimit;
  std::int64_t fraction_digits = 0;
  std::size_t leading_fraction_zeros = 0;
  bool fraction_nonzero = false;
  if (pos_ < text.size() && text[pos_] == '.') {
    ++pos_;
    if (pos_ >= text.size()) return failed(text.size(), kEofValue);
    if (!digit_here()) return failed(pos_ + 1, "invalid number");
    while (digit_here()) {
      const auto digit = static_cast<std::uint64_t>(text[pos_] - '0');
      if (digit != 0) fraction_nonzero = true;
      // Counts zeros before the first nonzero fraction digit, 2 for 0.0012; used below to judge
      // the size of a number with no integer digits.
      if (!fraction_nonzero) ++leading_fraction_zeros;
      // Slightly strict on purpose of the bound: while exact holds, the new significand stays
      // below 2^53. Extra digits, even trailing zeros, can clear it and send the number to
      // from_chars.
      if (significand >= (kExactLimit - digit) / 10) exact = false;
      significand = significand * 10 + digit;
      ++fraction_digits;
      ++pos_;
    }
  }
  std::int64_t exponent = 0;
  if (pos_ < text.size() && (text[pos_] == 'e' || text[pos_] == 'E')) {
    ++pos_;
    bool exponent_negative = false;
    if (pos_ < text.size() && (text[pos_] == '+' || text[pos_] == '-')) {
      exponent_negative = text[pos_] == '-';
      ++pos_;
    }
    if (pos_ >= text.size()) return failed(text.size(), kEofValue);
    if (!digit_here()) return failed(pos_ + 1, "invalid number");
    while (digit_here()) {
      // The cap keeps a very long exponent from overflowing; its value is already far outside the
      // range of a double.
      exponent = std::min<std::int64_t>(exponent * 10 + (text[pos_] - '0'), 1'000'000'000);
      ++pos_;
    }
    if (exponent_negative) exponent = -exponent;
  }

  constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  // The significand ignores the decimal point, so the fraction digits are taken off the exponent.
  // For 1.25e1 the significand is 125 and the scale 1 - 2 = -1, giving 125 / 10 = 12.5.
  const std::int64_t scale10 = exponent - fraction_digits;
  if (exact && scale10 >= -22 && scale10 <= 22) {
    const auto digits = static_cast<double>(significand);
    double value = scale10 < 0 ? digits / kPowersOfTen[-scale10] : digits * kPowersOfTen[scale10];
    // The sign is applied to the double, so -0 comes out as -0.0.
    fill(out, Value(negative ? -value : value));
    return true;
  }

  double value = 0;
  const char* first = text.data() + start;
  const char* last = text.data() + pos_;
  // Rereads the number from its start, minus sign included. The grammar is already checked, so
  // parsing is expected to end at last.
  auto [end, ec] = std::from_chars(first, last, value);
  if (ec == std::errc::result_out_of_range) {
    // Either past the largest double or below the smallest one. The decimal
    // magnitude of the leading digit tells which; tiny values read as zero.
    const std::int64_t scale =
        integer_digits > 0 ? static_cast<std::int64_t>(integer_digits)
                           : -static_cast<std::int64_t>(leading_fraction_zeros);
    // 1e400 gives 400 + 1, above zero, so it is an error; 1e-400 gives -400 + 1 and becomes zero
    // with its sign kept.
    if (exponent + scale > 0) return failed(pos_, "number out of range");
    value = negative ? -0.0 : 0.0;
  } else if (ec != std::errc() || end != last) {
    return failed(pos_, "invalid number");
  }
  fill(out, Value(value));
  return true;
}

// Called after the outermost value; white space is the one thing allowed to follow it.
std::expected<void, Error> Reader::finish() {
  skip_whitespace();
  if (pos_ < text_.size()) return fail_at(pos_ + 1, "trailing characters");
  return {};
}

}  // namespace orv_json
