/*
 * Picks tests by name pattern, lists the registered tests as a JSON array and makes the blank
 * record a run fills in for a test. The listing and the record both take the kind from test_kind,
 * so they agree on it.
 */
#include "orv/script/conformance/listing.hpp"

#include "orv/json/array.hpp"
#include "orv/json/object.hpp"

namespace orv_script::conformance {
namespace {

using orv_json::Array;
using orv_json::Object;
using orv_json::Value;

// A star stands for any run of characters, also none. "a*b*c" on "a1b2c": the prefix "a" leaves
// "1b2c", "b" is found and leaves "2c", and "c" must end that.
bool pattern_matches(std::string_view pattern, std::string_view name) {
  const std::size_t star = pattern.find('*');
  if (star == std::string_view::npos) return pattern == name;
  const std::string_view prefix = pattern.substr(0, star);
  if (!name.starts_with(prefix)) return false;
  std::string_view rest = name.substr(prefix.size());
  std::string_view pieces = pattern.substr(star + 1);
  while (true) {
    const std::size_t next = pieces.find('*');
    const std::string_view piece = pieces.substr(0, next);
    // Matched text is already cut from rest, so pieces cannot overlap: "ab*b" does not match "ab".
    // A trailing star leaves an empty last piece, which fits any ending.
    if (next == std::string_view::npos) return rest.ends_with(piece);  // the last piece anchors the end
    if (!piece.empty()) {
      // Taking the leftmost match leaves the most text for later pieces, so no backtracking is
      // needed.
      const std::size_t at = rest.find(piece);
      if (at == std::string_view::npos) return false;
      rest.remove_prefix(at + piece.size());
    }
    pieces.remove_prefix(next + 1);
  }
}

}  // namespace

std::string_view test_kind(const orv_core::conformance::TestCase& test) {
  return test.headless ? "headless" : "gui";
}

bool test_name_matches(std::span<const std::string> patterns, std::string_view name) {
  // No patterns selects every test.
  if (patterns.empty()) return true;
  for (const std::string& pattern : patterns)
    if (pattern_matches(pattern, name)) return true;
  return false;
}

std::expected<Value, std::string> list_conformance_tests() {
  // A repeated name fails the whole listing, not just the entries concerned.
  if (auto duplicate = orv_core::conformance::check_duplicate_test_names()) return std::unexpected(*duplicate);
  Array entries;
  for (const orv_core::conformance::TestCase& test : orv_core::conformance::conformance_test_names()) {
    Array proves;
    for (const std::string& item : test.proves) proves.push_back(Value(item));
    Array requires_caps;
    for (orv_core::Cap cap : test.required_caps)
      requires_caps.push_back(Value(orv_script_protocol::cap_display_name(static_cast<std::uint8_t>(cap)).value_or("")));
    entries.push_back(Value(Object{{"kind", Value(test_kind(test))},
                                   {"name", Value(test.name)},
                                   {"proves", Value(std::move(proves))},
                                   {"requires", Value(std::move(requires_caps))}}));
  }
  return Value(std::move(entries));
}

orv_script_protocol::TestRecord initial_test_record(const orv_core::conformance::TestCase& test) {
  // Verdict, message and time are left for the run to set.
  orv_script_protocol::TestRecord record;
  record.name = test.name;
  record.kind = test_kind(test);
  record.proves = test.proves;
  return record;
}

}  // namespace orv_script::conformance
