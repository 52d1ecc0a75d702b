#pragma once
// A pull reader over JSON text that knows its position. Record readers walk a
// document member by member, in document order and with repeated names
// intact, and build values (read_value) only where they want a whole tree.
//
// Error positions: line counts from 1; column is the number of bytes read on
// that line when the error is raised, the offending byte included, so an
// error at the very start of an empty text is at line 1 column 0.
//
// Nesting of arrays and objects is limited to kMaxDepth levels over the whole
// text; the level after it fails with "recursion limit exceeded". Reading is
// therefore bounded in stack as well as in time.

#include <bitset>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orv/json/error.hpp"
#include "orv/json/value.hpp"

namespace orv_json {

struct Position {
  std::size_t line = 1;
  std::size_t column = 0;
  friend bool operator==(const Position&, const Position&) = default;
};

// What begins at the reader's position, after whitespace.
enum class Next : std::uint8_t { Null, Bool, Number, String, Array, Object, End, Other };

class Reader {
 public:
  static constexpr std::size_t kMaxDepth = 127;

  explicit Reader(std::string_view text);
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Skips whitespace (space, tab, line feed, carriage return) and classifies
  // the next byte without consuming it.
  Next peek();

  // Consumes "{" (or "[") after optional whitespace. next_member,
  // next_element and end_array stop the program when no array or object is
  // open: that is a fault of the caller, not of the text.
  std::expected<void, Error> begin_object();
  std::expected<void, Error> begin_array();
  // The name of the next member of the innermost open object, its ":"
  // consumed; none once "}" has been consumed. The caller reads or skips the
  // member's value before asking for the next one.
  std::expected<std::optional<std::string>, Error> next_member();
  // True when another element of the innermost open array follows (its ","
  // consumed); false once "]" has been consumed.
  std::expected<bool, Error> next_element();
  // The innermost open array must end here, for records read by position
  // that allow no further element: "]" is consumed; a "," before it is a
  // "trailing comma", anything else "trailing characters".
  std::expected<void, Error> end_array();

  std::expected<Value, Error> read_value();
  std::expected<void, Error> skip_value();
  // A JSON string with its escapes decoded; any other value is an error.
  std::expected<std::string, Error> read_string();

  // Only whitespace may follow the value just read.
  std::expected<void, Error> finish();

  // `reason` followed by " at line L column C" for the current position; for
  // record readers reporting a well-formed but unwanted value.
  Error error(std::string_view reason) const { return error_at(pos_, reason); }
  Position position() const { return position_at(pos_); }
  std::size_t offset() const { return pos_; }
  std::size_t depth() const { return depth_; }

 private:
  Position position_at(std::size_t consumed) const;
  Error error_at(std::size_t consumed, std::string_view reason) const;
  std::unexpected<Error> fail_at(std::size_t consumed, std::string_view reason) const {
    return std::unexpected(error_at(consumed, reason));
  }
  // Fails at the byte under the cursor, or at the end of text with `at_end`.
  std::unexpected<Error> fail_here(std::string_view reason, std::string_view at_end) const;

  void require_open_level() const;
  void skip_whitespace();
  std::expected<void, Error> open(char bracket);
  std::expected<void, Error> expect_literal(std::string_view word);

  // Whole values are built by these, which report a failure by returning
  // false with the error in failure_, so the common path carries no error.
  bool build(Value& out);
  enum class Step : std::uint8_t { Item, Close, Failed };
  // Past the "," before the next item of the innermost array or object
  // (none before the first), or past its closing bracket.
  Step next_step(bool first, char close, std::string_view at_end);
  bool build_array(Value& out);
  bool build_object(Value& out);
  bool build_literal(std::string_view word);
  bool build_number(Value& out);
  // The string at the cursor: a view of the text itself where it has no
  // escapes, else of unescaped_ (valid until the next string is read).
  bool scan_string(std::string_view& out);
  bool unescape(std::size_t run_start);
  bool read_escape(std::string& out);
  bool failed(std::size_t consumed, std::string_view reason);
  std::unexpected<Error> take_failure();

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t depth_ = 0;
  // For each open level: whether an item was read, so a "," is due next.
  std::bitset<kMaxDepth + 1> has_items_;

  std::optional<Error> failure_;
  std::string unescaped_;
  // Items and members of the arrays and objects being built, innermost
  // last; each is moved into its own block when it closes.
  Array pending_items_;
  Object pending_members_;
  std::vector<std::uint32_t> order_scratch_;
};

}  // namespace orv_json
