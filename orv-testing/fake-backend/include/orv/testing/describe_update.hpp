#pragma once
// One line per update record, every field in declared order, so that a
// test can compare what a node received as a golden text:
// "Record.Variant(field, ...)" for the records of one-of-several changes,
// "Record{field,...}" for the flat ones, "update" for records it does not
// know.

#include <string>

#include "orv/core/tree/any_value.hpp"

namespace orv::testing {

std::string describe_update(const orv_core::tree::AnyValue& update);

}  // namespace orv::testing
