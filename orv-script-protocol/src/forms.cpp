/*
 * Converts each kind of step field between its JSON value and its C++ type, one read and write
 * pair per form. A read checks the JSON type first and then the value, and returns either the
 * converted value or an error text built by the shared message helpers. The integer forms share
 * one range-checked reader and the list forms one element loop, while enumerations and memory
 * sizes are handed to their own modules. Nothing here keeps state, so the forms can be used in any
 * order.
 */
#include "orv/script_protocol/forms.hpp"

#include <cmath>
#include <cstring>
#include <limits>

#include "messages.hpp"
#include "orv/base/utf8.hpp"
#include "orv/script_protocol/memory.hpp"
#include "orv/script_protocol/records.hpp"

namespace orv_script_protocol::form {
namespace {

using orv_json::Array;
using orv_json::NumberKind;
using orv_json::Value;

// The number types as they are named in "expected" parts.
constexpr std::string_view kF64 = "f64";
constexpr std::string_view kU8 = "u8";
constexpr std::string_view kU32 = "u32";
constexpr std::string_view kU64 = "u64";
constexpr std::string_view kUsize = "usize";
constexpr std::string_view kI64 = "i64";
constexpr std::string_view kLengthTwo = "an array of length 2";

// Tells a wrong type from a wrong value: a text or a float number is an invalid type, while an
// integer outside the range of `T` is an invalid value. For `U8`, 255 is accepted, 300 fails the
// maximum test and -1 fails as negative.
template <typename T>
FieldResult<T> read_integer(const Value& v, std::string_view type_name) {
  const auto kind = v.number_kind();
  if (!kind || *kind == NumberKind::Float) {
    return std::unexpected(messages::invalid_type(v, type_name));
  }
  if (*kind == NumberKind::NonNegative) {
    // Dereferencing is sound only because the kind was tested just before; the same holds for the
    // signed read below.
    const std::uint64_t n = *v.as_u64();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
      return std::unexpected(messages::invalid_value(v, type_name));
    }
    return static_cast<T>(n);
  }
  const std::int64_t n = *v.as_i64();
  if constexpr (std::is_unsigned_v<T>) {
    return std::unexpected(messages::invalid_value(v, type_name));
  } else {
    // For `int64_t` this never holds, since its minimum is the smallest value `n` can have; it
    // would matter for a narrower signed type.
    if (n < static_cast<std::int64_t>(std::numeric_limits<T>::min())) {
      return std::unexpected(messages::invalid_value(v, type_name));
    }
    return static_cast<T>(n);
  }
}

// JSON has no spelling for infinities or NaN, so they are written as null.
Value finite_or_null(double f) { return std::isfinite(f) ? Value(f) : Value(); }

// Stops at the first element that fails and returns that element's error unchanged, dropping the
// items read so far. An empty array gives an empty list.
template <typename Item, typename ReadItem>
FieldResult<std::vector<Item>> read_list(const Value& v, ReadItem read_item) {
  const Array* array = v.as_array();
  if (!array) return std::unexpected(messages::invalid_type(v, "a sequence"));
  std::vector<Item> items;
  items.reserve(array->size());
  for (const Value& element : *array) {
    auto item = read_item(element);
    if (!item) return std::unexpected(std::move(item.error()));
    items.push_back(std::move(*item));
  }
  return items;
}

}  // namespace

FieldResult<std::string> Text::read(const Value& v) {
  const orv_json::String* text = v.as_string();
  if (!text) return std::unexpected(messages::invalid_type(v, "a string"));
  // Texts end up in C strings (element lookups, native controls, YAML): an
  // embedded NUL would cut them short there and name something else.
  if (std::memchr(text->data(), '\0', text->size()) || !orv::utf8::is_valid(*text)) {
    return std::unexpected(messages::invalid_value(v, "UTF-8 text without NUL characters"));
  }
  return *text;
}
Value Text::write(const std::string& value) { return value; }

FieldResult<bool> Bool::read(const Value& v) {
  // The condition tests whether a boolean is present, not its value, so a JSON false is returned
  // as false and not refused.
  if (auto b = v.as_bool()) return *b;
  return std::unexpected(messages::invalid_type(v, "a boolean"));
}
Value Bool::write(const bool& value) { return value; }

FieldResult<double> Number::read(const Value& v) {
  if (auto f = v.as_double()) return *f;
  return std::unexpected(messages::invalid_type(v, kF64));
}
Value Number::write(const double& value) { return finite_or_null(value); }

FieldResult<std::uint8_t> U8::read(const Value& v) { return read_integer<std::uint8_t>(v, kU8); }
Value U8::write(const std::uint8_t& value) { return value; }
FieldResult<std::uint32_t> U32::read(const Value& v) {
  return read_integer<std::uint32_t>(v, kU32);
}
Value U32::write(const std::uint32_t& value) { return value; }
FieldResult<std::uint64_t> U64::read(const Value& v) {
  return read_integer<std::uint64_t>(v, kU64);
}
Value U64::write(const std::uint64_t& value) { return value; }
FieldResult<std::size_t> Count::read(const Value& v) { return read_integer<std::size_t>(v, kUsize); }
Value Count::write(const std::size_t& value) { return value; }
FieldResult<std::int64_t> I64::read(const Value& v) { return read_integer<std::int64_t>(v, kI64); }
Value I64::write(const std::int64_t& value) { return value; }

// The qualified result type is the plain record; a bare `Point` in this namespace means the form
// itself.
FieldResult<::orv_script_protocol::Point> Point::read(const Value& v) {
  const Array* array = v.as_array();
  if (!array) return std::unexpected(messages::invalid_type(v, kLengthTwo));
  // Elements are read before the length is judged, as a reader of a pair does.
  double coordinates[2];
  for (std::size_t i = 0; i < 2; ++i) {
    // Here `i` equals the array's real length, so it can be reported as such: [7] reads 7, then
    // fails at index 1 with length 1. A lone text fails earlier, on its type.
    if (i >= array->size()) return std::unexpected(messages::invalid_length(i, kLengthTwo));
    auto coordinate = Number::read((*array)[i]);
    if (!coordinate) return std::unexpected(std::move(coordinate.error()));
    coordinates[i] = *coordinate;
  }
  // Further elements are counted but not read, so [1, 2, "x"] is reported for its length of 3 and
  // not for the text.
  if (array->size() > 2) {
    return std::unexpected(
        messages::invalid_length(array->size(), messages::elements_in_sequence(2)));
  }
  return ::orv_script_protocol::Point{coordinates[0], coordinates[1]};
}
Value Point::write(const ::orv_script_protocol::Point& value) {
  return Array{finite_or_null(value.x), finite_or_null(value.y)};
}

FieldResult<std::vector<::orv_script_protocol::Point>> Points::read(const Value& v) {
  // One malformed pair fails the whole list.
  return read_list<::orv_script_protocol::Point>(v, Point::read);
}
Value Points::write(const std::vector<::orv_script_protocol::Point>& value) {
  Array array;
  array.reserve(value.size());
  for (const auto& point : value) array.push_back(Point::write(point));
  return array;
}

FieldResult<std::vector<std::string>> Texts::read(const Value& v) {
  return read_list<std::string>(v, Text::read);
}
Value Texts::write(const std::vector<std::string>& value) {
  Array array;
  array.reserve(value.size());
  for (const auto& text : value) array.emplace_back(text);
  return array;
}

FieldResult<std::optional<orv_json::Object>> Args::read(const Value& v) {
  // Null and an empty object stay distinct: null gives no arguments, {} gives an argument map with
  // nothing in it, and `write` keeps the difference.
  if (v.is_null()) return std::optional<orv_json::Object>();
  const orv_json::Object* object = v.as_object();
  if (!object) return std::unexpected(messages::invalid_type(v, "a map"));
  // A text argument goes into the message verbatim, and so into the text an
  // input types: it is held to the rule of every other text.
  for (const auto& [name, argument] : *object) {
    if (!argument.as_string()) continue;
    // Only the verdict of `Text::read` is used; the copy it returns is dropped and the object is
    // returned as it came.
    if (auto text = Text::read(argument); !text) return std::unexpected(std::move(text.error()));
  }
  return *object;
}
Value Args::write(const std::optional<orv_json::Object>& value) {
  return value ? Value(*value) : Value();
}

// Accepts whatever value it is given, null included, so this read cannot fail.
FieldResult<Value> Json::read(const Value& v) { return v; }
Value Json::write(const Value& value) { return value; }

FieldResult<DialogMode> Mode::read(const Value& v) { return read_dialog_mode(v); }
// Writes the plain name, so a mode that was given as a one-member object comes back as a string.
Value Mode::write(const DialogMode& value) { return dialog_mode_name(value); }

FieldResult<ScreenshotPolicy> Shots::read(const Value& v) { return read_screenshot_policy(v); }
Value Shots::write(const ScreenshotPolicy& value) { return screenshot_policy_name(value); }

// The unit is not kept: "1.5KiB" is read as 1536 and written as the integer 1536, which reads back
// to the same count.
FieldResult<std::uint64_t> MemorySize::read(const Value& v) { return read_memory_size(v); }
Value MemorySize::write(const std::uint64_t& value) { return value; }

}  // namespace orv_script_protocol::form
