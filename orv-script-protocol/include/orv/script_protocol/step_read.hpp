#pragma once
// Reading steps: from JSON text at a reader's position (requests) or from a
// JSON value in memory (declared test cases). The envelope finds "op"
// wherever it stands and buffers the other members, so a step is read in one
// pass; the kind's reader then settles the fields.

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "orv/json/error.hpp"
#include "orv/json/reader.hpp"
#include "orv/json/value.hpp"
#include "orv/script_protocol/step.hpp"

namespace orv_script_protocol {

// A reading error; from text its message ends in " at line L column C".
using ReadError = orv_json::Error;

// Reads one step (an object or an array) and leaves the reader after it.
std::expected<Step, ReadError> read_step(orv_json::Reader& reader);
// The same rules for a value held in memory; messages carry no position.
// Object members are visited in name order, the only order a value keeps.
std::expected<Step, ReadError> read_step_from_value(const orv_json::Value& value);

// The kind index of an op name (exact bytes), or the unknown-variant error
// listing all op names.
std::expected<std::size_t, ReadError> step_kind_for_op(std::string_view op);

// The members of a step other than "op", as buffered by the envelope: an
// object's members in their order (repeats kept), or the elements that follow
// the op name in the array form.
struct BufferedMember {
  std::string name;
  orv_json::Value value;
};
using BufferedFields =
    std::variant<std::span<const BufferedMember>, std::span<const orv_json::Value>>;

// One reader per kind with fields: read_step_wait_for, read_step_tap, ...
#define ORV_KIND(Kind, op, ...) \
  std::expected<steps::Kind, ReadError> read_step_##op(const BufferedFields& fields);
#define ORV_UNIT(Kind, op)
#include "orv/script_protocol/steps.def"
#undef ORV_KIND
#undef ORV_UNIT

}  // namespace orv_script_protocol
