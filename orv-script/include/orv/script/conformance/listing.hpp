#pragma once
// The registered native tests as the `tests` step lists them, the name
// filter of a conformance run, and the record a test starts with.

#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "orv/core/conformance/conformance.hpp"
#include "orv/json/value.hpp"
#include "orv/script_protocol/records.hpp"

namespace orv_script::conformance {

// One {kind, name, proves, requires} object per test in name order, or the
// duplicate-name text.
std::expected<orv_json::Value, std::string> list_conformance_tests();
// True for an empty pattern list or when one pattern matches. A pattern
// without "*" is the exact name; with "*", each "*" stands for any run of
// bytes (matching is case-sensitive).
bool test_name_matches(std::span<const std::string> patterns, std::string_view name);
// "pass", ms 0, kind "headless" or "gui", the test's proves.
orv_script_protocol::TestRecord initial_test_record(const orv_core::conformance::TestCase& test);
std::string_view test_kind(const orv_core::conformance::TestCase& test);

}  // namespace orv_script::conformance
