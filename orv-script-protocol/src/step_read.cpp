/*
 * Reads a step from a JSON reader or from a value already parsed; its kind is named by "op" in an
 * object or by the first element of an array. Each route looks the op up, gathers the remaining
 * fields as members or elements, and hands both to read_kind_at. That turns the run-time index
 * into a compile-time kind, whose field descriptors drive the reading. One index serves as
 * position in kOpNames and as alternative of the Step variant, and the two must stay in step.
 */
#include "orv/script_protocol/step_read.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "descriptor.hpp"
#include "messages.hpp"
#include "unexpected_value.hpp"

namespace orv_script_protocol {
namespace {

using orv_json::Next;
using orv_json::Reader;
using orv_json::Value;
using steps::Descriptor;
using steps::for_each_field;
using steps::kFieldCount;

// Filled at compile time in the order of the kinds, so step_op_name can index it with the
// variant's index and step_kind_for_op can do the reverse.
constexpr auto kOpNames = [] {
  std::array<std::string_view, kStepKindCount> names{};
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((names[I] = Descriptor<steps::KindAt<I>>::op_name), ...);
  }(std::make_index_sequence<kStepKindCount>{});
  return names;
}();

// Makes an error from a message alone. The functions that read from a Reader pass that message
// through reader.error before returning it.
std::unexpected<ReadError> fail(std::string message) {
  return std::unexpected(ReadError{std::move(message)});
}

// Members are matched by exact name; a name that is no field is ignored with
// its value, so steps may carry labels or comments.
template <typename Kind>
FieldResult<Kind> read_members(std::span<const BufferedMember> members) {
  Kind record{};
  std::array<bool, kFieldCount<Kind>> seen{};
  // Follows the order of the input, so the first bad or repeated member is the one reported, and
  // it comes ahead of a missing field.
  for (const BufferedMember& member : members) {
    std::optional<std::string> error;
    // The callback returns true to go on to the next field and false to stop. If no field matches,
    // `error` stays empty and the member is passed over.
    for_each_field<Kind>([&](const auto& field, auto index) {
      if (field.name != member.name) return true;
      if (seen[index]) {
        error = messages::duplicate_field(field.name);
        return false;
      }
      // Marked by the field's index, which the search for missing fields below uses again.
      seen[index] = true;
      using Form = typename std::remove_cvref_t<decltype(field)>::form;
      auto value = Form::read(member.value);
      if (!value) {
        error = std::move(value.error());
      } else {
        record.*field.member = std::move(*value);
      }
      return false;
    });
    if (error) return std::unexpected(std::move(*error));
  }
  // Absent fields keep the record's initial values; the first required one
  // in declaration order is reported.
  std::optional<std::string> missing;
  for_each_field<Kind>([&](const auto& field, auto index) {
    if (seen[index] || field.rule != FieldRule::Required) return true;
    missing = messages::missing_field(field.name);
    return false;
  });
  if (missing) return std::unexpected(std::move(*missing));
  return record;
}

template <typename Kind>
FieldResult<Kind> read_elements(std::span<const Value> elements) {
  constexpr std::size_t count = kFieldCount<Kind>;
  Kind record{};
  std::optional<std::string> error;
  for_each_field<Kind>([&](const auto& field, auto index) {
    // Elements match fields by position. A short array is accepted when the fields it does not
    // reach are not Required, and those keep their initial values. Otherwise the number reported
    // is the position of the first Required field left over.
    if (index >= elements.size()) {
      if (field.rule != FieldRule::Required) return true;
      error = messages::invalid_length(
          index, messages::struct_variant(Descriptor<Kind>::kind_name, count));
      return false;
    }
    using Form = typename std::remove_cvref_t<decltype(field)>::form;
    auto value = Form::read(elements[index]);
    if (!value) {
      error = std::move(value.error());
      return false;
    }
    record.*field.member = std::move(*value);
    return true;
  });
  if (error) return std::unexpected(std::move(*error));
  // Tested last, so a bad element is reported before a surplus one. `count` leaves out the op,
  // which callers strip: three elements for a kind of two fields give "invalid length 3, expected
  // 2 elements in sequence".
  if (elements.size() > count) {
    return std::unexpected(
        messages::invalid_length(elements.size(), messages::elements_in_sequence(count)));
  }
  return record;
}

template <typename Kind>
std::expected<Kind, ReadError> read_kind(const BufferedFields& fields) {
  // The shape held by `fields` picks the reader: named members go to read_members, a span of
  // values to read_elements.
  auto record = std::visit(
      [](auto span) -> FieldResult<Kind> {
        if constexpr (std::is_same_v<decltype(span), std::span<const BufferedMember>>) {
          return read_members<Kind>(span);
        } else {
          return read_elements<Kind>(span);
        }
      },
      fields);
  if (!record) return fail(std::move(record.error()));
  return std::move(*record);
}

std::expected<Step, ReadError> read_kind_at(std::size_t kind, const BufferedFields& fields) {
  return steps::visit_kind(kind, [&]<std::size_t I>() -> std::expected<Step, ReadError> {
    auto record = read_kind<steps::KindAt<I>>(fields);
    if (!record) return std::unexpected(std::move(record.error()));
    // Building by index, not by type, makes the step's index equal `kind`, which step_op_name
    // depends on.
    return Step(std::in_place_index<I>, std::move(*record));
  });
}

constexpr std::string_view kStepExpected = "internally tagged enum Step";
constexpr std::string_view kOpExpected = "variant identifier";

// The op name at the reader, looked up at once: an unknown op is reported
// before any field is looked at.
std::expected<std::size_t, ReadError> read_op(Reader& reader) {
  if (reader.peek() != Next::String) return unexpected_value(reader, kOpExpected);
  auto name = reader.read_string();
  if (!name) return std::unexpected(std::move(name.error()));
  auto kind = step_kind_for_op(*name);
  if (!kind) return std::unexpected(reader.error(kind.error().message));
  return kind;
}

std::expected<Step, ReadError> read_object_step(Reader& reader) {
  if (auto open = reader.begin_object(); !open) return std::unexpected(std::move(open.error()));
  std::optional<std::size_t> kind;
  // Fields are buffered because "op" may come after them, as in {"id": "a", "op": "tap"}, and
  // without the kind there is no telling how to read them.
  std::vector<BufferedMember> members;
  while (true) {
    auto name = reader.next_member();
    if (!name) return std::unexpected(std::move(name.error()));
    if (!*name) break;
    if (**name == "op") {
      // A repeated op is refused before its value is looked at, even if it names the same kind.
      if (kind) return std::unexpected(reader.error(messages::duplicate_field("op")));
      auto op = read_op(reader);
      if (!op) return std::unexpected(std::move(op.error()));
      kind = *op;
      continue;
    }
    auto value = reader.read_value();
    if (!value) return std::unexpected(std::move(value.error()));
    members.push_back({std::move(**name), std::move(*value)});
  }
  // Reported after the whole object has been walked, so malformed JSON inside it takes precedence.
  if (!kind) return std::unexpected(reader.error(messages::missing_field("op")));
  // The op was never added to `members`, so it is not matched against the kind's fields.
  auto step = read_kind_at(*kind, std::span<const BufferedMember>(members));
  if (!step) return std::unexpected(reader.error(step.error().message));
  return step;
}

std::expected<Step, ReadError> read_array_step(Reader& reader) {
  if (auto open = reader.begin_array(); !open) return std::unexpected(std::move(open.error()));
  auto first = reader.next_element();
  if (!first) return std::unexpected(std::move(first.error()));
  // An empty array counts as a missing op, not as a wrong length.
  if (!*first) return std::unexpected(reader.error(messages::missing_field("op")));
  // Here the op has to come first, so an unknown one is reported before the later elements are
  // read.
  auto kind = read_op(reader);
  if (!kind) return std::unexpected(std::move(kind.error()));
  std::vector<Value> elements;
  while (true) {
    auto more = reader.next_element();
    if (!more) return std::unexpected(std::move(more.error()));
    if (!*more) break;
    auto value = reader.read_value();
    if (!value) return std::unexpected(std::move(value.error()));
    elements.push_back(std::move(*value));
  }
  // The array is read to its end first, so a syntax error in a later element is reported ahead of
  // a wrong field in an earlier one.
  auto step = read_kind_at(*kind, std::span<const Value>(elements));
  if (!step) return std::unexpected(reader.error(step.error().message));
  return step;
}

}  // namespace

// The span views a constant table, so callers may keep it.
std::span<const std::string_view> step_op_names() { return kOpNames; }

std::string_view step_op_name(const Step& step) { return kOpNames[step.index()]; }

std::expected<std::size_t, ReadError> step_kind_for_op(std::string_view op) {
  // The match is exact, including case; the position found is the kind's index.
  const auto found = std::find(kOpNames.begin(), kOpNames.end(), op);
  if (found == kOpNames.end()) return fail(messages::unknown_variant(op, kOpNames));
  return static_cast<std::size_t>(found - kOpNames.begin());
}

std::expected<Step, ReadError> read_step(Reader& reader) {
  switch (reader.peek()) {
    case Next::Object: return read_object_step(reader);
    case Next::Array: return read_array_step(reader);
    default: return unexpected_value(reader, kStepExpected);
  }
}

// Does for a parsed value what read_step does for a reader, with the op again settled before any
// field is converted. Errors are returned as bare messages, since there is no reader to pass them
// through.
std::expected<Step, ReadError> read_step_from_value(const Value& value) {
  if (const orv_json::Object* object = value.as_object()) {
    const auto op = object->find("op");
    if (op == object->end()) return fail(messages::missing_field("op"));
    const orv_json::String* name = op->second.as_string();
    if (!name) return fail(messages::invalid_type(op->second, kOpExpected));
    auto kind = step_kind_for_op(*name);
    if (!kind) return std::unexpected(std::move(kind.error()));
    std::vector<BufferedMember> members;
    for (const auto& [member, member_value] : *object) {
      // Drops the op so that the fields look just as they do in read_object_step. Names and values
      // are copied, and the caller's value stays intact.
      if (member != "op") members.push_back({member, member_value});
    }
    return read_kind_at(*kind, std::span<const BufferedMember>(members));
  }
  if (const orv_json::Array* array = value.as_array()) {
    if (array->empty()) return fail(messages::missing_field("op"));
    const orv_json::String* name = array->front().as_string();
    if (!name) return fail(messages::invalid_type(array->front(), kOpExpected));
    auto kind = step_kind_for_op(*name);
    if (!kind) return std::unexpected(std::move(kind.error()));
    // The test for an empty array above is what makes subspan(1) valid. The span views the
    // caller's array, so the elements are not copied.
    return read_kind_at(*kind, std::span<const Value>(*array).subspan(1));
  }
  return fail(messages::invalid_type(value, kStepExpected));
}

// Each ORV_KIND entry in steps.def becomes one function: the kind WaitFor with op wait_for gives
// read_step_wait_for, which returns that kind's own struct instead of a Step. These stand outside
// the unnamed namespace so that other source files can call them.
#define ORV_KIND(Kind, op, ...)                                                           \
  std::expected<steps::Kind, ReadError> read_step_##op(const BufferedFields& fields) { \
    return read_kind<steps::Kind>(fields);                                               \
  }
// Entries of this form expand to nothing, so they get no reader of their own, but the macro must
// exist for the include to compile.
#define ORV_UNIT(Kind, op)
#include "orv/script_protocol/steps.def"
#undef ORV_KIND
#undef ORV_UNIT

}  // namespace orv_script_protocol
