#pragma once
// The value forms of step fields. Each form names the type a record holds,
// reads that type from a buffered JSON value (the error is the message without
// position) and writes it back to the JSON model. Step records are generated
// from these forms (steps.def), so one form decides, for every field that uses
// it, what null means, which numbers fit and how the value is written.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "orv/json/value.hpp"

namespace orv_script_protocol {

template <typename T>
using FieldResult = std::expected<T, std::string>;

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// How dialogs are presented ("native", "scripted").
enum class DialogMode : std::uint8_t { Native, Scripted };
// Which screenshots a conformance report keeps ("never", "on-failure", "always").
enum class ScreenshotPolicy : std::uint8_t { Never, OnFailure, Always };

namespace form {

#define ORV_FORM(Name, Type)                                   \
  struct Name {                                                \
    using type = Type;                                         \
    static FieldResult<type> read(const orv_json::Value& v);   \
    static orv_json::Value write(const type& value);           \
  }

// A JSON string holding UTF-8 without NUL characters.
ORV_FORM(Text, std::string);
ORV_FORM(Bool, bool);
// Any JSON number, held as a double; written as a float (null when not finite).
ORV_FORM(Number, double);
ORV_FORM(U8, std::uint8_t);
ORV_FORM(U32, std::uint32_t);
ORV_FORM(U64, std::uint64_t);
// A position or an index: the machine-word unsigned integer.
ORV_FORM(Count, std::size_t);
ORV_FORM(I64, std::int64_t);
ORV_FORM(Point, ::orv_script_protocol::Point);
ORV_FORM(Points, std::vector<::orv_script_protocol::Point>);
// Lists of texts; modifier names are one.
ORV_FORM(Texts, std::vector<std::string>);
// Named message arguments: an object, or none for null.
ORV_FORM(Args, std::optional<orv_json::Object>);
// Any JSON value, null included, kept unchanged.
ORV_FORM(Json, orv_json::Value);
ORV_FORM(Mode, DialogMode);
ORV_FORM(Shots, ScreenshotPolicy);
// A byte count from an integer or a text with a unit ("500MB").
ORV_FORM(MemorySize, std::uint64_t);

#undef ORV_FORM

// The optional form of F: null and absence are none; written as null.
template <typename F>
struct Opt {
  using type = std::optional<typename F::type>;
  static FieldResult<type> read(const orv_json::Value& v) {
    if (v.is_null()) return type();
    auto value = F::read(v);
    if (!value) return std::unexpected(std::move(value.error()));
    return type(std::move(*value));
  }
  static orv_json::Value write(const type& value) {
    return value ? F::write(*value) : orv_json::Value();
  }
};

using Modifiers = Texts;

}  // namespace form
}  // namespace orv_script_protocol
