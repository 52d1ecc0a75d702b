/*
 * Checks ToolbarItemUpdate::apply, which looks up an item by id, changes it in place and returns
 * whether the update fitted. One test runs a table of updates and reads the returned flag; the
 * other applies several to one list and reads the changed fields.
 */
#include <gtest/gtest.h>

#include "orv/core/toolbar/toolbar_item.hpp"

namespace orv_core::toolbar {
namespace {

ToolbarItem labelled_item(std::string id, std::string label, ToolbarItemKind kind) {
  ToolbarItem made;
  made.id = std::move(id);
  made.label = std::move(label);
  made.kind = std::move(kind);
  return made;
}

// The second test reads these items by index, so their order matters. The sort item has three
// options with the first selected, so 0 to 2 are valid selections.
ToolbarItems toolbar() {
  return {
      labelled_item("sort", "Sort", SegmentedKind{{{"Name", {}}, {"Date", {}}, {"Size", {}}}, 0}),
      labelled_item("find", "Find", SearchFieldKind{}),
      labelled_item("pin", "Pin", ToggleKind{}),
      labelled_item("go", "Go", ButtonKind{}),
  };
}

// An update fits if its id exists and the item's kind has the part it changes. Enabled state and
// label belong to the item itself and fit a button too.
TEST(ToolbarItemUpdate, AppliesOnlyWhatFitsTheItem) {
  struct Case {
    const char* what;
    ToolbarItemUpdate update;
    bool applied;
  };
  const Case cases[] = {
      {"selection past the options", {"sort", SetSelected{3}}, false},
      {"selection of the last option", {"sort", SetSelected{2}}, true},
      {"selection on a button", {"go", SetSelected{0}}, false},
      {"checked on a search", {"find", SetChecked{true}}, false},
      {"checked on a toggle", {"pin", SetChecked{true}}, true},
      {"focus on a search", {"find", FocusUpdate{}}, true},
      {"focus on a button", {"go", FocusUpdate{}}, false},
      {"search text on a toggle", {"pin", SetText{"x"}}, false},
      {"placeholder on a search", {"find", SetPlaceholder{"City"}}, true},
      {"suggestions on a button", {"go", SetSuggestions{{"a"}}}, false},
      {"enabled on any item", {"go", SetEnabled{false}}, true},
      {"label on any item", {"go", SetLabel{"Run", "Runs it"}}, true},
      {"unknown identifier", {"nope", SetEnabled{false}}, false},
  };
  for (const auto& c : cases) {
    // The list is rebuilt for each case, so an applied update can't affect the next one.
    auto items = toolbar();
    EXPECT_EQ(c.update.apply(items), c.applied) << c.what;
  }
}

TEST(ToolbarItemUpdate, ChangesTheTargetedItem) {
  auto items = toolbar();
  // Selection 3 is one past the last option. It is refused, not clamped, and the old selection
  // stays.
  EXPECT_FALSE((ToolbarItemUpdate{"sort", SetSelected{3}}.apply(items)));
  EXPECT_EQ(std::get<SegmentedKind>(items[0].kind).selected, 0u);
  EXPECT_TRUE((ToolbarItemUpdate{"sort", SetSelected{2}}.apply(items)));
  EXPECT_EQ(std::get<SegmentedKind>(items[0].kind).selected, 2u);
  EXPECT_TRUE((ToolbarItemUpdate{"find", SetSuggestions{{"Paris", "Porto"}}}.apply(items)));
  EXPECT_EQ(std::get<SearchFieldKind>(items[1].kind).suggestions.size(), 2u);
  // SetLabel carries label and tooltip together and replaces both.
  EXPECT_TRUE((ToolbarItemUpdate{"go", SetLabel{"Run", "Runs it"}}.apply(items)));
  EXPECT_EQ(items[3].label, "Run");
  EXPECT_EQ(items[3].tooltip, "Runs it");
  ToolbarItems none;
  EXPECT_FALSE((ToolbarItemUpdate{"go", SetEnabled{true}}.apply(none)));
}

}  // namespace
}  // namespace orv_core::toolbar
