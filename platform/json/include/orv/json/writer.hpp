#pragma once
// Compact JSON writing: no whitespace anywhere. Strings escape the quotation
// mark, the backslash and control characters (\b \t \n \f \r, else \u00xx in
// lower-case hex); everything else, the solidus and non-ASCII included, is
// written as it is. Floats are written in their shortest round-trip form and
// always carry a fraction or an exponent, so they read back as floats; a float
// that is not finite has no JSON form and is written as null.
//
// Writer streams a record in the order its fields are given (a wire record
// with a fixed member order); write() writes an in-memory value, whose objects
// come out in name order.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "orv/json/error.hpp"
#include "orv/json/value.hpp"

namespace orv_json {

class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  Writer& begin_object();
  Writer& end_object();
  Writer& begin_array();
  Writer& end_array();
  // A member name inside an object; the member's value comes next.
  Writer& key(std::string_view name);

  Writer& null();
  Writer& boolean(bool b);
  Writer& number(std::uint64_t n);
  Writer& number(std::int64_t n);
  Writer& number(double f);
  // A number the caller has already written in a JSON number form of its
  // own (a language that writes 1e-7, not 1e-07); written as given.
  Writer& number_text(std::string_view text);
  Writer& string(std::string_view text);
  Writer& value(const Value& v);

  // False once a text that is not valid UTF-8 was given: such a text has no
  // JSON form, and the output must then be discarded.
  bool ok() const { return ok_; }

 private:
  void separate();
  Writer& open(char bracket);
  Writer& close(char bracket);
  template <typename Integer>
  Writer& integer(Integer n);
  void append_string(std::string_view text);

  std::string& out_;
  bool after_item_ = false;  // a "," is due before the next item
  bool ok_ = true;
};

// Appends the compact text of `value`. Fails only for invalid UTF-8 in a
// string or a member name; `out` then holds unspecified text.
std::expected<void, Error> write(const Value& value, std::string& out);
std::expected<std::string, Error> to_json(const Value& value);

// The text a finite float is written as: "1.0", "0.1", "1e+16", "1e-05", "-0.0".
// Fixed notation from 1e-4 up to (not including) 1e16, exponent form outside.
std::string format_float(double f);

}  // namespace orv_json
