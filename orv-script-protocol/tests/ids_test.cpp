/*
 * Checks how an element identifier is matched against a catalogue of declared families and which
 * identifiers a step refers to. A table pairs each identifier with the family it must find or the
 * exact error text, and so also fixes which error is reported when several apply. The remaining
 * tests cover a family name that itself ends in colons and the order of the identifiers listed for
 * a step.
 */
#include <gtest/gtest.h>

#include "orv/script_protocol/ids.hpp"

namespace orv_script_protocol {
namespace {

// Holds one plain family, one with "::" in its name and one that takes a key, so that both shape
// errors and both uses of the colon can occur.
const std::vector<IdDeclaration> kCatalogue{
    {.family = "save_trip"}, {.family = "orv::search"}, {.family = "city_row", .keyed = true}};

struct IdCase {
  std::string_view id;
  std::string_view result;  // the family found, or the error
};

// A single colon separates family from key, while a double one belongs to the name: "map_pin:3" is
// reported as `map_pin`, but "save_trip::x" is reported whole. An empty key is accepted, a missing
// one is not. Escapes are judged before the decoded bytes, so "%41%FF" fails for the needless
// escape of "A" and not for the invalid UTF-8.
constexpr IdCase kIds[] = {
    {"save_trip", "save_trip"},
    {"orv::search", "orv::search"},
    {"city_row:paris", "city_row"},
    {"city_row:new_york", "city_row"},
    {"city_row:new%20york", "city_row"},
    {"city_row:caf%C3%A9", "city_row"},
    {"city_row:", "city_row"},
    {"city_row", "element ID city_row has wrong static/keyed shape"},
    {"save_trip:x", "element ID save_trip:x has wrong static/keyed shape"},
    {"save_trip::x", "undeclared element ID save_trip::x"},
    {"map_pin:3", "undeclared element ID map_pin"},
    {"", "undeclared element ID "},
    {":x", "undeclared element ID "},
    {"city_row:new york", "noncanonical element key; use percent-encoded UTF-8"},
    {"city_row:café", "noncanonical element key; use percent-encoded UTF-8"},
    {"city_row:%2", "noncanonical element key; use percent-encoded UTF-8"},
    {"city_row:a:b", "noncanonical element key; use percent-encoded UTF-8"},
    {"city_row:a%2fb", "element key escapes require uppercase hexadecimal"},
    {"city_row:%41", "unnecessary element key escape"},
    {"city_row:%FF", "element key is not UTF-8"},
    {"city_row:%41%FF", "unnecessary element key escape"},
    // Odd characters: every reserved byte escaped, control bytes, edges of UTF-8.
    {"city_row:-._~", "city_row"},
    {"city_row:%2F%3A%25%20%22%5C%23", "city_row"},
    {"city_row:%00%0A%7F", "city_row"},
    {"city_row:%E2%80%A8%F0%9F%99%82%F4%8F%BF%BF", "city_row"},
    {"city_row:%7E", "unnecessary element key escape"},
    {"city_row:%c3%a9", "element key escapes require uppercase hexadecimal"},
    {"city_row:%%41", "element key escapes require uppercase hexadecimal"},
    {"city_row:%G0", "element key escapes require uppercase hexadecimal"},
    {"city_row:%", "noncanonical element key; use percent-encoded UTF-8"},
    {"city_row:a\n", "noncanonical element key; use percent-encoded UTF-8"},
    {"city_row:%C0%AF", "element key is not UTF-8"},
    {"city_row:%ED%A0%80", "element key is not UTF-8"},
    {"city_row:%F4%90%80%80", "element key is not UTF-8"},
    {"city_row:%E2%80", "element key is not UTF-8"},
    {"orv::search:", "element ID orv::search: has wrong static/keyed shape"},
    {"::", "undeclared element ID ::"},
    {":", "undeclared element ID "},
    {"café:x", "undeclared element ID café"},
    {"save_trip\n", "undeclared element ID save_trip\n"},
};

TEST(ElementIds, CatalogueCheckAndCanonicalKeys) {
  for (const auto& [id, result] : kIds) {
    const auto parsed = parse_element_key(kCatalogue, id);
    // Either outcome is reduced to text and compared with the same column. The views point into
    // the catalogue or into `parsed`, which both outlive the comparison.
    EXPECT_EQ(parsed ? std::string_view((*parsed)->family) : std::string_view(parsed.error()), result)
        << id;
  }
}

TEST(ElementIds, ThreeColonsSplitAfterTheFirstPair) {
  const std::vector<IdDeclaration> catalogue{{.family = "a::", .keyed = true}};
  // The first two colons stay with the family and the third separates the key, giving "a::" and
  // "b". Splitting at the first colon would look for a family "a", which is not declared, so
  // success alone proves the split.
  EXPECT_TRUE(parse_element_key(catalogue, "a:::b"));
}

// Vector equality makes the order part of the check: a step's own `id` comes before `relative_to`
// or `item_id`. An unset `relative_to` adds no entry, and a key name or a route is not an element
// identifier.
TEST(ElementIds, StepsListTheirIdentifiersInFixedOrder) {
  using List = std::vector<std::string>;
  EXPECT_EQ(step_element_ids(steps::Tap{.id = "save_trip"}), List{"save_trip"});
  // The parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(step_element_ids(steps::AssertFrame{.id = "trip_title", .relative_to = "save_trip"}),
            (List{"trip_title", "save_trip"}));
  EXPECT_EQ(step_element_ids(steps::AssertFrame{.id = "trip_title"}), List{"trip_title"});
  EXPECT_EQ(step_element_ids(steps::ContextMenu{.id = "row", .item_id = "delete"}),
            (List{"row", "delete"}));
  EXPECT_EQ(step_element_ids(steps::Toolbar{.item = "share"}), List{"share"});
  EXPECT_EQ(step_element_ids(steps::Menu{}), List{});
  EXPECT_EQ(step_element_ids(steps::Key{.key = "Enter"}), List{});
  EXPECT_EQ(step_element_ids(steps::Navigate{.route = "/trips"}), List{});
}

}  // namespace
}  // namespace orv_script_protocol
