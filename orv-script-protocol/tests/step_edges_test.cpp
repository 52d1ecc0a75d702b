// Every field of every kind set, one at a time, to the edge values of its
// form, written and read back: as a value in memory, as JSON text and as the
// step's YAML form. A step must come back as the same step, and writing it
// again must give the same text, which also catches what == cannot see (the
// sign of a zero).

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "descriptor.hpp"
#include "orv/json/reader.hpp"
#include "orv/json/writer.hpp"
#include "orv/script_protocol/format.hpp"
#include "orv/script_protocol/step_read.hpp"
#include "orv/script_protocol/step_write.hpp"
#include "yaml_reader.hpp"
#include "yaml_writer.hpp"

namespace orv_script_protocol {
namespace {

using orv_json::Array;
using orv_json::Object;
using orv_json::Value;

// Texts that strain JSON escaping, YAML quoting and sheer length. Several, such as null, -0 and
// 0x10, would risk being read as something other than text if YAML left them unquoted; others hold
// line breaks beyond \n, a byte order mark or the highest code point, U+10FFFF.
std::vector<std::string> edge_texts() {
  std::string controls;
  // Covers the 31 control characters 0x01 to 0x1F; NUL is left out.
  for (char c = 1; c < 0x20; ++c) controls += c;
  return {"",
          std::string(70'000, 'x'),
          std::string(5'000, ' ') + "y",
          "\"",
          "\\",
          "\"\\\"\\\\'",
          controls,
          "\x7f",
          "a\r\nb\rc\n",
          "\n\n",
          "é日🙂\xF4\x8F\xBF\xBF",
          "\xC2\x85\xE2\x80\xA8\xE2\x80\xA9",
          "\xEF\xBB\xBF" "bom",
          "- a: b # c",
          "null",
          "-0",
          "0x10",
          "city_row:caf%C3%A9",
          "a:::b"};
}

// Note that L::min() is the smallest positive normal number, while L::lowest() is the most
// negative one. The large whole values sit at integer limits: 2^53, 2^64 (one past the largest
// uint64) and -2^63 (the smallest int64). They must come back as floats, not as integers.
std::vector<double> edge_numbers() {
  using L = std::numeric_limits<double>;
  return {0.0,        -0.0,        1.0,         -1.0,   0.1,          1.0 / 3,       L::max(), L::lowest(),
          L::min(),   -L::min(),   L::denorm_min(), -L::denorm_min(), 9007199254740992.0, 1e16,
          9.999999999999999e-5, 1e-4, 18446744073709551616.0, -9223372036854775808.0};
}

template <typename T>
std::vector<T> edge_integers() {
  using L = std::numeric_limits<T>;
  // For unsigned types the minimum is 0, so 0 and 1 appear twice: uint8_t gives 0, 1, 0, 1, 254,
  // 255. The repeats do no harm.
  std::vector<T> values{L::min(), static_cast<T>(L::min() + 1), 0, 1, static_cast<T>(L::max() - 1), L::max()};
  return values;
}

// Puts a null, empty containers, an empty member name and both integer extremes inside one value.
// The members 3.0 and 3 stand side by side because a float must not come back as an integer, nor
// the reverse.
Value edge_json() {
  Object inner{{"", -0.0}, {"-0", std::numeric_limits<std::int64_t>::min()},
               {"max", std::numeric_limits<std::uint64_t>::max()}, {"f", 1e300}};
  return Object{{"nested", Array{Value(), true, false, Array{}, Object{}, inner}},
                {"text", "\"\\\x01\xE2\x80\xA8"},
                {"whole", 3.0},
                {"int", 3}};
}

// Left undefined on purpose of the language rule that using it then fails to compile: a field
// whose form has no specialization below stops the build instead of going untested.
template <typename Form>
struct Edges;

template <> struct Edges<form::Text> { static auto values() { return edge_texts(); } };
template <> struct Edges<form::Bool> { static std::vector<bool> values() { return {false, true}; } };
template <> struct Edges<form::Number> { static auto values() { return edge_numbers(); } };
template <> struct Edges<form::U8> { static auto values() { return edge_integers<std::uint8_t>(); } };
template <> struct Edges<form::U32> { static auto values() { return edge_integers<std::uint32_t>(); } };
template <> struct Edges<form::U64> { static auto values() { return edge_integers<std::uint64_t>(); } };
template <> struct Edges<form::Count> { static auto values() { return edge_integers<std::size_t>(); } };
template <> struct Edges<form::I64> { static auto values() { return edge_integers<std::int64_t>(); } };
template <> struct Edges<form::MemorySize> { static auto values() { return edge_integers<std::uint64_t>(); } };
template <> struct Edges<form::Point> {
  static std::vector<Point> values() {
    std::vector<Point> points;
    // The two coordinates always differ in sign, even for zero, so swapped coordinates or a lost
    // sign show up in every point.
    for (double n : edge_numbers()) points.push_back({n, -n});
    return points;
  }
};
template <> struct Edges<form::Points> {
  static std::vector<std::vector<Point>> values() { return {{}, Edges<form::Point>::values()}; }
};
template <> struct Edges<form::Texts> {
  static std::vector<std::vector<std::string>> values() {
    // An empty list and a list holding one empty text are different values and must stay so. The
    // pairs added below check that equal neighbours are not merged.
    std::vector<std::vector<std::string>> lists{{}, {""}, edge_texts()};
    for (const std::string& text : edge_texts()) lists.push_back({text, text});
    return lists;
  }
};
template <> struct Edges<form::Args> {
  static std::vector<std::optional<Object>> values() {
    // Starts out engaged, since the loop inserts through it. The list below keeps absent arguments
    // apart from an empty object, and the last entry uses each edge text as both name and value.
    std::optional<Object> all(Object{});
    for (const std::string& text : edge_texts()) all->insert_or_assign(text, text);
    return {std::nullopt, Object{}, *edge_json().as_object(), all};
  }
};
template <> struct Edges<form::Json> {
  static std::vector<Value> values() {
    // A bare null is not listed, because the script's form drops a null member and it could not
    // come back. The null inside edge_json sits in an array, where it is kept.
    std::vector<Value> values{edge_json(), -0.0, 0.0, Value(std::int64_t{-1}), Array{}, Object{}};
    for (double n : edge_numbers()) values.emplace_back(n);
    for (const std::string& text : edge_texts()) values.emplace_back(text);
    return values;
  }
};
template <> struct Edges<form::Mode> {
  // Enumerators are listed by hand here and for the screenshot policy, so a new one is not covered
  // until it is added.
  static std::vector<DialogMode> values() { return {DialogMode::Native, DialogMode::Scripted}; }
};
template <> struct Edges<form::Shots> {
  static std::vector<ScreenshotPolicy> values() {
    return {ScreenshotPolicy::Never, ScreenshotPolicy::OnFailure, ScreenshotPolicy::Always};
  }
};
template <typename F>
struct Edges<form::Opt<F>> {
  static auto values() {
    // Absence comes first, then each edge of the inner form: for an optional Bool the values are
    // none, false, true.
    std::vector<std::optional<typename F::type>> values{std::nullopt};
    for (auto&& value : Edges<F>::values()) values.emplace_back(std::move(value));
    return values;
  }
};

// Both results are dereferenced without a check, so the step must be one that can be serialized.
std::string json_text(const Step& step) { return *orv_json::to_json(*serialize_step(step)); }

// Equality that also tells the zeros apart and a whole float from an integer.
bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }
bool same_bits(const Point& a, const Point& b) { return same_bits(a.x, b.x) && same_bits(a.y, b.y); }
// Declared ahead because values and objects contain each other.
bool same_bits(const Value& a, const Value& b);
bool same_bits(const Object& a, const Object& b) {
  if (a.size() != b.size()) return false;
  // The equal sizes checked above keep this second iterator from running past its end.
  auto other = b.begin();
  for (const auto& [name, value] : a) {
    if (name != other->first || !same_bits(value, other->second)) return false;
    ++other;
  }
  return true;
}
// Reached by types without an overload of their own, such as text, integers and enums.
template <typename T>
bool same_bits(const T& a, const T& b) {
  return a == b;
}
template <typename T>
bool same_bits(const std::optional<T>& a, const std::optional<T>& b) {
  return a.has_value() == b.has_value() && (!a || same_bits(*a, *b));
}
template <typename T>
bool same_bits(const std::vector<T>& a, const std::vector<T>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!same_bits(a[i], b[i])) return false;
  }
  return true;
}
bool same_bits(const Value& a, const Value& b) {
  // Kinds are compared before contents, so 3 and 3.0 differ here. The dereferences of b below also
  // rely on this check, since they assume it holds the same kind as a.
  if (a.kind() != b.kind() || a.number_kind() != b.number_kind()) return false;
  if (a.number_kind() == orv_json::NumberKind::Float) return same_bits(*a.as_double(), *b.as_double());
  if (const Array* array = a.as_array()) {
    const Array& other = *b.as_array();
    if (array->size() != other.size()) return false;
    for (std::size_t i = 0; i < array->size(); ++i) {
      if (!same_bits((*array)[i], other[i])) return false;
    }
    return true;
  }
  if (const Object* object = a.as_object()) return same_bits(*object, *b.as_object());
  return a == b;
}
bool same_bits(const Step& a, const Step& b) {
  // Without this check std::get below would throw for steps of different kinds.
  if (a.index() != b.index()) return false;
  return std::visit(
      [&]<typename Kind>(const Kind& record) {
        const Kind& other = std::get<Kind>(b);
        return steps::for_each_field<Kind>(
            [&](const auto& field, auto) { return same_bits(record.*field.member, other.*field.member); });
      },
      a);
}

// What keeps `step` from coming back from its written forms; empty when
// nothing does.
std::string round_trip_fault(const Step& step) {
  const std::string written = json_text(step);
  // Turns one read into a fault text, empty when the step survived. All three comparisons matter:
  // == takes -0.0 for 0.0, same_bits does not, and the rewritten text must match the first one.
  auto same = [&](const std::expected<Step, ReadError>& read, std::string_view path) -> std::string {
    if (!read) return std::string(path) + " fails: " + read.error().message;
    if (!(*read == step) || !same_bits(*read, step) || json_text(*read) != written) {
      return std::string(path) + " reads back as " + json_text(*read);
    }
    return {};
  };
  if (auto fault = same(read_step_from_value(*serialize_step(step)), "the value"); !fault.empty()) return fault;
  orv_json::Reader reader(written);
  if (auto fault = same(read_step(reader), "the JSON text"); !fault.empty()) return fault;

  // The script's form: the op name over the members that are not null.
  const std::string yaml = *yaml::write(step_to_yaml_form(ScriptStep{step, {}}));
  const std::optional<Value> read = testing::read_yaml(yaml);
  if (!read || !read->as_object() || read->as_object()->size() != 1) return "the YAML does not read:\n" + yaml;
  const auto& [op, body] = *read->as_object()->begin();
  // A body that is not a mapping counts as having no members. Putting the op name back among them
  // rebuilds the object form the reader takes: wait_idle without a body becomes
  // {"op":"wait_idle"}.
  Object members = body.as_object() ? *body.as_object() : Object{};
  members.insert_or_assign("op", op);
  return same(read_step_from_value(members), "the YAML");
}

// The kind's record at its initial values, but for an assertion on a value:
// its required `value` starts as null, which the script's form drops as it
// drops every null member.
template <typename Kind>
Kind base_record() {
  Kind record{};
  if constexpr (std::is_same_v<Kind, steps::AssertValue>) record.value = 0;
  return record;
}

template <typename Kind, std::size_t I>
void check_every_field_at_its_edges() {
  steps::for_each_field<Kind>([&](const auto& field, auto) {
    using F = std::remove_cvref_t<decltype(field)>;
    // The forwarding reference is needed for Bool, whose vector hands out temporary proxies that a
    // plain auto& cannot bind to.
    for (auto&& edge : Edges<typename F::form>::values()) {
      // A fresh record for each edge keeps a single field away from its starting value, so a fault
      // points at the field named in the message.
      Kind record = base_record<Kind>();
      record.*F::member = std::move(edge);
      const Step step(std::in_place_index<I>, std::move(record));
      const std::string fault = round_trip_fault(step);
      // The text is cut to 300 characters because one edge text alone is 70,000 long.
      EXPECT_EQ(fault, "") << step_op_name(step) << "." << field.name << " = "
                           << json_text(step).substr(0, 300);
    }
    return true;
  });
}

TEST(StepEdges, EveryFieldAtItsEdgesComesBackFromEveryWrittenForm) {
  // Expands to one call for each index below kStepKindCount, so a new kind is covered without a
  // change here.
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (check_every_field_at_its_edges<steps::KindAt<I>, I>(), ...);
  }(std::make_index_sequence<kStepKindCount>{});
}

// A number that is not finite is written as null (steps read from text never
// hold one): an optional number then reads back as none, and a required one,
// or a coordinate, does not read back at all.
template <typename Kind, std::size_t I>
void check_non_finite_numbers() {
  steps::for_each_field<Kind>([&](const auto& field, auto) {
    using F = std::remove_cvref_t<decltype(field)>;
    using Form = typename F::form;
    constexpr bool number = std::is_same_v<Form, form::Number>;
    constexpr bool optional = std::is_same_v<Form, form::Opt<form::Number>>;
    constexpr bool point = std::is_same_v<Form, form::Point> || std::is_same_v<Form, form::Opt<form::Point>>;
    // Decided at compile time, as a Point cannot be assigned to a plain number field nor a number
    // to a Point. Fields of other forms, including lists of points, are passed over.
    if constexpr (number || optional || point) {
      using L = std::numeric_limits<double>;
      for (double odd : {L::quiet_NaN(), L::infinity(), -L::infinity()}) {
        Kind record = base_record<Kind>();
        if constexpr (point) {
          // Only x is odd; y stays finite, so the null is expected in the first element alone.
          record.*F::member = Point{odd, 1};
        } else {
          record.*F::member = odd;
        }
        const Step step(std::in_place_index<I>, record);
        const Object written = *serialize_step(step);
        // The lookup relies on serialize_step keeping a null member, unlike the script's form.
        const Value& member = written.find(std::string(field.name))->second;
        const std::string where = std::string(step_op_name(step)) + "." + std::string(field.name);
        EXPECT_TRUE(point ? member.as_array() && (*member.as_array())[0].is_null() : member.is_null()) << where;
        const auto read = read_step_from_value(written);
        if constexpr (optional) {
          // Compared with the untouched record, so an optional number must also start out as none.
          Kind none = base_record<Kind>();
          EXPECT_EQ(read, Step(std::in_place_index<I>, none)) << where;
        } else {
          // An optional point lands here too: the point itself is present, and only its coordinate
          // is null.
          EXPECT_EQ(read.error().message, "invalid type: null, expected f64") << where;
        }
      }
    }
    return true;
  });
}

TEST(StepEdges, NumbersThatAreNotFiniteAreWrittenAsNull) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (check_non_finite_numbers<steps::KindAt<I>, I>(), ...);
  }(std::make_index_sequence<kStepKindCount>{});
}

}  // namespace
}  // namespace orv_script_protocol
