/*
 * Checks two fixed tables without building a tree: which property updates report that they need a
 * new layout, and which name each sampled event kind number maps to. Both loops use non-fatal
 * expectations, so one run reports every wrong row.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/event_kinds.hpp"

namespace orv_core::tree {
namespace {

// Only what can change a node's size asks for measuring.
TEST(UpdateRecords, OnlySizeChangingUpdatesRelayout) {
  struct Case {
    const char* name;
    bool relayout;
    bool expected;
  };
  // relayout() is called while the table is built, so the loop only compares two flags and uses
  // the name to identify a failing row. Within one record type the answer depends on the
  // alternative held: a list item's title or checked state asks for layout, its icon or accent
  // does not.
  const Case cases[] = {
      {"image source path", ImageUpdate{ImageUpdate::Path{"a.png"}}.relayout(), true},
      {"image bytes", ImageUpdate{ImageUpdate::Bytes{std::make_shared<std::vector<std::uint8_t>>()}}.relayout(), true},
      {"image registered", ImageUpdate{ImageUpdate::Registered{3}}.relayout(), true},
      {"image tint", ImageUpdate{ImageUpdate::Tint{}}.relayout(), false},
      {"list item title", ListItemUpdate{ListItemUpdate::Title{"t"}}.relayout(), true},
      {"list item subtitle", ListItemUpdate{ListItemUpdate::Subtitle{"s"}}.relayout(), true},
      {"list item detail", ListItemUpdate{ListItemUpdate::Detail{"d"}}.relayout(), true},
      {"list item checked", ListItemUpdate{ListItemUpdate::Checked{1}}.relayout(), true},
      {"list item icon", ListItemUpdate{ListItemUpdate::Icon{std::uint32_t{4}}}.relayout(), false},
      {"list item accent", ListItemUpdate{ListItemUpdate::Accent{}}.relayout(), false},
      {"nav page title", NavUpdate{NavUpdate::Title{"t"}}.relayout(), false},
      {"nav in use", NavUpdate{NavUpdate::InUse{1}}.relayout(), false},
      {"search text", NavSearchUpdate{NavSearchUpdate::Text{"p"}}.relayout(), false},
      {"cover show", CoverUpdate{CoverUpdate::Show{}}.relayout(), false},
      {"cover shield", CoverUpdate{CoverUpdate::Shield{1}}.relayout(), false},
      {"cover hide", CoverUpdate{CoverUpdate::Hide{}}.relayout(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.relayout, c.expected) << c.name;
}

TEST(EventKinds, EveryKindHasItsNameAndNothingPastTheLast) {
  // Pins the size at compile time, so adding a kind stops the build until the numbers here are
  // updated as well. With 65 kinds the last valid value is 64.
  static_assert(event_kind::count == 65);
  static_assert(event_kind::tree_selection_changed == event_kind::count - 1);
  struct Case {
    std::uint8_t kind;
    std::string_view name;
  };
  // 65 is the first value past the end and 255 the largest a uint8_t holds; both must give the
  // fallback name. The unary plus in the message prints the kind as a number, since a uint8_t
  // would be streamed as a character.
  for (Case c : {Case{event_kind::click, "Click"}, Case{event_kind::toggled, "Toggled"},
                 Case{event_kind::press, "Press"}, Case{event_kind::hover, "Hover"},
                 Case{event_kind::custom, "Custom"}, Case{event_kind::spare61, "Spare61"},
                 Case{event_kind::tree_selection_changed, "TreeSelectionChanged"},
                 Case{65, "Unknown"}, Case{255, "Unknown"}})
    EXPECT_EQ(event_kind_name(c.kind), c.name) << +c.kind;
}

}  // namespace
}  // namespace orv_core::tree
