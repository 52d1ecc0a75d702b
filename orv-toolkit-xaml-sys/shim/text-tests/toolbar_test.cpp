// The toolbar on a headless window: items by kind and placement, their
// reports, the overflow menu, and the bar leaving with its last item.

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "orv/base/scope_guard.hpp"
#include "orv/ui/drop_down_list.hpp"
#include "orv/ui/menu.hpp"
#include "orv/ui/test_control.hpp"
#include "orv/ui/window.hpp"
#include "shim_fixture.hpp"
#include "elements.hpp"
#include "orv/xaml_sys/shim_testing.hpp"
#include "toolbar.hpp"
#include "window_bars.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using orv_ui::Element;
using orv_ui::Prop;

struct ToolbarReport {
  uint64_t command;
  int32_t kind, value;
  std::string text;
  friend bool operator==(const ToolbarReport&, const ToolbarReport&) = default;
};
std::vector<ToolbarReport> reports;
std::vector<uint64_t> menu_commands;

constexpr const char* kSave = "B\tsave\t7\t1\t0\t\t\tSave\tSave\t\t\t\t\tautomatic\t";

class Toolbar : public ShimWindowTest {
 protected:
  void SetUp() override {
    ShimWindowTest::SetUp();
    reports.clear();
    menu_commands.clear();
    orv_xaml_set_menu_handler([](uint64_t id) { menu_commands.push_back(id); });
    orv_xaml_set_toolbar_search_handler([](uint64_t c, int32_t k, int32_t v, const char* t) {
      reports.push_back({c, k, v, t});
    });
  }
  void insert(int32_t position, const std::string& line) { orv_xaml_toolbar_insert(main, 0, position, line.c_str()); }
  orv_ui::CommandBar& bar() { return *toolbar_of(main); }
  std::vector<Element*> primary() {
    std::vector<Element*> out;
    for (const orv_ui::Command& c : bar().commands(1)) out.push_back(c.element.get());
    return out;
  }
  Element* item(const char* id) { return toolbar_item(main, id); }
  void click(Element& e) {
    orv_ui::EventArgs args{orv_ui::Event::click, &e, false, {}};
    if (e.kind() == orv_ui::Kind::toggle_button) e.set(Prop::is_checked, !e.get_bool(Prop::is_checked));
    e.invoke_handlers(args);
  }
  double content_height() {
    double h = 0;
    orv_xaml_window_content_size(main, nullptr, &h);
    return h;
  }
};

std::string button(const char* id, uint64_t command, const char* label, const char* placement) {
  return std::string("B\t") + id + "\t" + std::to_string(command) + "\t1\t0\t\t\t" + label + "\t\t\t\t\t\t" + placement + "\t";
}

TEST_F(Toolbar, SaveButtonReportsItsCommandAndTheBarComesAndGoes) {
  std::vector<int32_t> heights;
  // Set on every run: the handler is the process's, and a function pointer
  // captures nothing. It goes when the test ends, before `heights` does.
  static std::vector<int32_t>* seen;
  seen = &heights;
  orv_xaml_window_on_resize(main, [](int32_t, int32_t h) { seen->push_back(h); });
  const orv::ScopeExit forget([this] { orv_xaml_window_on_resize(main, nullptr); });
  insert(0, kSave);
  orv_xaml_toolbar_display(main, 0);
  ASSERT_NE(toolbar_of(main), nullptr);
  EXPECT_EQ(bar().element().get_string(Prop::name), "orv_toolbar");
  EXPECT_EQ(bars_of(&window())->toolbar.get(), &bar().element());
  ASSERT_EQ(primary().size(), 1u);
  EXPECT_EQ(bar().overflow_order(*item("save")), 1);
  // The bar takes its own height, 40, and leaves the rest to the content.
  EXPECT_EQ(heights.back(), 820);

  settle();
  Element* save = item("save");
  orv_ui::Point centre = save->transform_to_window().apply({save->actual_size().width / 2, save->actual_size().height / 2});
  orv_ui::test_control::click_at(window(), centre);
  settle();
  EXPECT_EQ(menu_commands, std::vector<uint64_t>{7});

  orv_xaml_toolbar_remove(main, "unknown");
  EXPECT_EQ(primary().size(), 1u);
  orv_xaml_toolbar_remove(main, "save");
  orv_xaml_toolbar_display(main, 0);
  EXPECT_EQ(toolbar_of(main), nullptr);
  EXPECT_EQ(bars_of(&window())->toolbar.get(), nullptr);
  EXPECT_EQ(heights.back(), 860);
  EXPECT_EQ(content_height(), 860);
}

TEST_F(Toolbar, PositionsAndTheSearchBoxStaysLast) {
  insert(0, button("a", 1, "A", ""));
  insert(0, button("b", 0, "B", ""));   // at 0 again: before a
  insert(-5, button("c", 3, "C", ""));  // -5 acts as 0
  EXPECT_EQ(primary(), (std::vector<Element*>{item("c"), item("b"), item("a")}));
  insert(3, "F\tfind\t4\t1\t0\t\t\t\t\t\tFind\t\t\tsecondary\t");
  insert(4, button("d", 5, "D", "primary"));
  ASSERT_EQ(primary().size(), 5u);
  EXPECT_EQ(primary()[3], item("d"));
  EXPECT_EQ(primary()[4]->child(), item("find"));
  // A command of 0 is shown but reports nothing.
  click(*item("b"));
  EXPECT_TRUE(menu_commands.empty());
  orv_xaml_toolbar_display(main, 0);
  // Automatic first from the last, then primary, then the search box.
  EXPECT_EQ(bar().overflow_order(*item("d")), 1);
  EXPECT_EQ(bar().overflow_order(*primary()[4]), 2);
  EXPECT_EQ(bar().overflow_order(*item("a")), 0);
  // Labels: a search box keeps its own, tooltip included.
  orv_xaml_toolbar_set_label(main, "find", "New", "tip");
  EXPECT_EQ(item("find")->get_string(Prop::text), "");
}

TEST_F(Toolbar, SearchReportsTypingAndSubmitsButNotProgrammaticText) {
  insert(0, "F\tfind\t4\t1\t0\t\t\t\t\tstart\tFind\ta\x1f" "b\t\tprimary\t");
  orv_xaml_toolbar_display(main, 0);
  Element* box = item("find");
  ASSERT_EQ(box->kind(), orv_ui::Kind::auto_suggest_box);
  EXPECT_EQ(box->get_string(Prop::text), "start");
  EXPECT_EQ(box->children().size(), 2u);
  orv_xaml_toolbar_set_search_text(main, "find", "quiet");
  EXPECT_TRUE(reports.empty());
  orv_xaml_toolbar_set_search_text(main, "find", "");
  window().focus(*box);
  orv_ui::test_control::inject_text(window(), "ty");
  orv_ui::test_control::inject_key(window(), orv_ui::kKeyEnter, true);
  settle();
  EXPECT_EQ(reports, (std::vector<ToolbarReport>{{4, 1, 0, "t"}, {4, 1, 0, "ty"}, {4, 3, 0, "ty"}}));
}

// A suggestion written into the box is no typing; submitting it reports
// the new text first, then the query, whether by Enter or by a click.
TEST_F(Toolbar, SearchSubmitsAChosenSuggestion) {
  insert(0, "F\tfind\t4\t1\t0\t\t\t\t\t\tFind\tParis\x1f" "Rome\t\tprimary\t");
  orv_xaml_toolbar_display(main, 0);
  Element* box = item("find");
  window().focus(*box);
  orv_ui::test_control::inject_text(window(), "r");
  settle();
  ASSERT_TRUE(box->get_bool(Prop::is_suggestion_list_open));
  reports.clear();
  orv_ui::test_control::inject_key(window(), orv_ui::kKeyDown, true);
  orv_ui::test_control::inject_key(window(), orv_ui::kKeyDown, true);
  settle();
  EXPECT_EQ(box->get_string(Prop::text), "Rome");
  EXPECT_TRUE(reports.empty());
  orv_ui::test_control::inject_key(window(), orv_ui::kKeyEnter, true);
  settle();
  EXPECT_EQ(reports, (std::vector<ToolbarReport>{{4, 1, 0, "Rome"}, {4, 3, 0, "Rome"}}));

  reports.clear();
  orv_ui::test_control::inject_text(window(), "x");
  settle();
  ASSERT_TRUE(box->get_bool(Prop::is_suggestion_list_open));
  reports.clear();
  window().update_layout();
  const orv_ui::Point first_row =
      box->transform_to_window().apply({10, box->actual_size().height + orv_ui::kDropDownRowHeight / 2});
  orv_ui::test_control::click_at(window(), first_row);
  settle();
  EXPECT_EQ(reports, (std::vector<ToolbarReport>{{4, 1, 0, "Paris"}, {4, 3, 0, "Paris"}}));
}

TEST_F(Toolbar, TogglesAndSegments) {
  insert(0, "T\tbold\t8\t1\t1\tE8DD\t\tBold\t\t\t\t\t\t\ticon");
  insert(1, "G\tview\t9\t1\t-1\t\t\tView\ng\t\t\tList\ng\t\t\tGrid\nX");
  Element* bold = item("bold");
  EXPECT_TRUE(bold->get_bool(Prop::is_checked));
  orv_xaml_toolbar_set_checked(main, "bold", 0);
  EXPECT_TRUE(reports.empty());
  click(*bold);
  EXPECT_EQ(reports, (std::vector<ToolbarReport>{{8, 0, 1, ""}}));
  reports.clear();

  Element* view = item("view")->child();
  auto segments = view->children();
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_FALSE(segments[0]->get_bool(Prop::is_checked));
  EXPECT_FALSE(segments[1]->get_bool(Prop::is_checked));
  click(*segments[1]);
  EXPECT_EQ(reports, (std::vector<ToolbarReport>{{9, 2, 1, ""}}));
  click(*segments[1]);  // unchecking the only chosen one re-checks it
  EXPECT_TRUE(segments[1]->get_bool(Prop::is_checked));
  orv_xaml_toolbar_set_menu_selection(main, "view", 0);
  EXPECT_TRUE(segments[0]->get_bool(Prop::is_checked));
  EXPECT_FALSE(segments[1]->get_bool(Prop::is_checked));
  EXPECT_EQ(reports.size(), 1u);
}

// A segmented control takes its enabled state at insertion and from every
// later change, whichever it started with.
TEST_F(Toolbar, SegmentsFollowTheirControlsEnabledState) {
  struct Case {
    const char* inserted;
    int32_t then;
  };
  for (const Case c : {Case{"0", 1}, Case{"1", 0}, Case{"0", 0}, Case{"1", 1}}) {
    SCOPED_TRACE(fmt::format("inserted {}, then {}", c.inserted, c.then));
    insert(0, fmt::format("G\tview\t9\t{}\t0\t\t\tView\ng\t\t\tList\ng\t\t\tGrid\nX", c.inserted));
    for (const auto& segment : item("view")->child()->children())
      EXPECT_EQ(segment->is_enabled_in_tree(), std::string_view(c.inserted) == "1");
    orv_xaml_toolbar_set_enabled(main, "view", c.then);
    for (const auto& segment : item("view")->child()->children()) EXPECT_EQ(segment->is_enabled_in_tree(), c.then == 1);
    orv_xaml_toolbar_remove(main, "view");
  }
}

TEST_F(Toolbar, SegmentMenuShowsItsChoice) {
  // The placement word is field 14 of the first line.
  insert(0, "G\torder\t11\t1\t-1\t\t\tOrder\t\t\t\t\t\tsecondary\t\ng\t\t\tUp\ng\t\t\tDown\nX");
  ASSERT_EQ(bar().commands(2).size(), 1u);
  Element* button = item("order");
  auto label_text = [&] { return button->child()->children().back()->get_string(Prop::text); };
  EXPECT_EQ(label_text(), "Up");
  orv_xaml_toolbar_set_menu_selection(main, "order", 1);
  EXPECT_EQ(label_text(), "Down");
  EXPECT_TRUE(reports.empty());
}

TEST_F(Toolbar, NarrowWindowsOverflowInOrder) {
  for (int i = 0; i < 12; ++i)
    insert(i, button(("b" + std::to_string(i)).c_str(), 100 + i, ("Command " + std::to_string(i)).c_str(),
                     i % 2 ? "automatic" : "primary"));
  insert(12, button("s", 50, "Settings", "secondary"));
  orv_xaml_toolbar_display(main, 0);
  // A narrower window fits fewer commands.
  window().handle_message({orv_ui::WindowMessage::Type::resized, {400, 860}});
  settle();
  std::vector<Element*> gone = bar().overflowed();
  ASSERT_FALSE(gone.empty());
  // The automatic ones leave first, from the right.
  EXPECT_EQ(gone[0], item("b11"));
  EXPECT_EQ(gone[1], item("b9"));
  EXPECT_EQ(item("b11")->get_enum<orv_ui::Visibility>(Prop::visibility), orv_ui::Visibility::collapsed);
  orv_ui::Ref<Element> menu = bar().overflow_menu();
  auto rows = orv_ui::menu_rows(*menu);
  ASSERT_EQ(rows.size(), gone.size() + 2);  // a separator, then Settings
  EXPECT_EQ(rows.back().entry->text, "Settings");
  ASSERT_TRUE(orv_ui::choose_menu_row(*menu, rows.size() - 1));
  EXPECT_EQ(menu_commands, std::vector<uint64_t>{50});
  bar().fit(10000);
  EXPECT_TRUE(bar().overflowed().empty());
}

// A command in the "…" menu shows there what it would show on the bar:
// its label after every relabel or choice and its control's enabled
// state, whether the control is the command itself or held inside it.
TEST_F(Toolbar, OverflowEntriesFollowTheirItemsLabelAndEnabledState) {
  struct Case {
    const char* what;
    std::string line;
    const char* label;    // set after insertion, or null
    int32_t enabled;      // set after insertion, or -1
    int32_t selected;     // chosen after insertion, or -1
    const char* shown;
    bool shown_enabled;
  };
  const std::string picker = "G\tview\t9\t{}\t0\t\t\tView\t\t\t\t\t\tprimary\t\ng\t\t\tList\ng\t\t\tGrid\nX";
  const std::string menu = "G\tview\t9\t{}\t0\t\t\tView\t\t\t\t\t\tsecondary\t\ng\t\t\tList\ng\t\t\tGrid\nX";
  const std::string search = "F\tview\t4\t{}\t0\t\t\tFind\t\t\tFind\t\t\tprimary\t";
  const Case cases[] = {
      {"a relabelled button", button("view", 3, "View", "primary"), "Look", -1, -1, "Look", true},
      {"a relabelled picker", fmt::format(fmt::runtime(picker), 1), "Layout", -1, -1, "Layout", true},
      {"a picker disabled later", fmt::format(fmt::runtime(picker), 1), nullptr, 0, -1, "View", false},
      {"a picker's menu", fmt::format(fmt::runtime(menu), 1), nullptr, -1, -1, "List", true},
      {"a picker's menu after a choice", fmt::format(fmt::runtime(menu), 1), nullptr, -1, 1, "Grid", true},
      {"a search box inserted disabled", fmt::format(fmt::runtime(search), 0), nullptr, -1, -1, "Find", false},
      {"a search box disabled later", fmt::format(fmt::runtime(search), 1), nullptr, 0, -1, "Find", false},
      {"a search box enabled later", fmt::format(fmt::runtime(search), 0), nullptr, 1, -1, "Find", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    insert(0, c.line);
    orv_xaml_toolbar_display(main, 0);
    if (c.label) orv_xaml_toolbar_set_label(main, "view", c.label, nullptr);
    if (c.enabled >= 0) orv_xaml_toolbar_set_enabled(main, "view", c.enabled);
    if (c.selected >= 0) orv_xaml_toolbar_set_menu_selection(main, "view", c.selected);
    bar().fit(0);
    orv_ui::Ref<Element> menu = bar().overflow_menu();
    const auto rows = orv_ui::menu_rows(*menu);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].entry->text, c.shown);
    EXPECT_EQ(rows[0].entry->enabled, c.shown_enabled);
    orv_xaml_toolbar_remove(main, "view");
    orv_xaml_toolbar_display(main, 0);
  }
}

TEST_F(Toolbar, MenuButtonsAndSetters) {
  insert(0, "M\tmore\t0\t1\t0\tE712\t\tMore\t\t\t\t\t\t\ticon\nA\t21\t-1\t0\t0\t1\tExport\nX");
  insert(1, button("go", 22, "Go", ""));
  orv_xaml_toolbar_display(main, 0);
  settle();
  Element* more = item("more");
  ASSERT_NE(more, nullptr);
  click(*more);
  auto popups = window().open_popups();
  ASSERT_EQ(popups.size(), 1u);
  ASSERT_TRUE(orv_ui::choose_menu_row(*popups[0], 0));
  EXPECT_EQ(menu_commands, std::vector<uint64_t>{21});

  orv_xaml_toolbar_set_label(main, "go", "Start", "Starts the trip");
  EXPECT_EQ(bar().commands(1)[1].label, "Start");
  orv_xaml_toolbar_set_enabled(main, "go", 0);
  EXPECT_FALSE(item("go")->get_bool(Prop::is_enabled));
  orv_xaml_toolbar_set_enabled(main, "go", 1);
  orv_xaml_toolbar_focus(main, "go");
  EXPECT_EQ(window().focused(), item("go"));
  // Unknown ids and windows change nothing.
  orv_xaml_toolbar_set_enabled(main, "nope", 0);
  orv_xaml_toolbar_focus(nullptr, "go");
  orv_xaml_toolbar_insert(nullptr, 0, 0, kSave);
  EXPECT_EQ(primary().size(), 2u);
}

// A menu button or a picker's menu that sits in the "…" menu, among the
// secondary commands or squeezed out of the bar, opens its menu from there,
// and a choice in it is reported.
TEST_F(Toolbar, MenusOpenFromTheOverflowMenu) {
  struct Case {
    const char* what;
    std::string line;
    std::vector<uint64_t> commands;
    std::vector<ToolbarReport> reports;
  };
  const Case cases[] = {
      {"a secondary menu button", "M\tmore\t0\t1\t0\t\t\tMore\t\t\t\t\t\tsecondary\t\nA\t21\t-1\t0\t0\t1\tExport\nX", {21}, {}},
      {"an overflowed menu button", "M\tmore\t0\t1\t0\t\t\tMore\t\t\t\t\t\tprimary\t\nA\t21\t-1\t0\t0\t1\tExport\nX", {21}, {}},
      {"a picker's menu", "G\tmore\t11\t1\t1\t\t\tOrder\t\t\t\t\t\tsecondary\t\ng\t\t\tUp\ng\t\t\tDown\nX", {}, {{11, 2, 0, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    insert(0, c.line);
    orv_xaml_toolbar_display(main, 0);
    settle();
    bar().fit(0);
    click(bar().more_button());
    settle();
    auto popups = window().open_popups();
    ASSERT_EQ(popups.size(), 1u);
    ASSERT_TRUE(orv_ui::choose_menu_row(*popups[0], 0));
    settle();
    popups = window().open_popups();
    ASSERT_EQ(popups.size(), 1u) << "the item's menu did not open";
    ASSERT_TRUE(orv_ui::choose_menu_row(*popups[0], 0));
    EXPECT_EQ(menu_commands, c.commands);
    EXPECT_EQ(reports, c.reports);
    menu_commands.clear();
    reports.clear();
    orv_xaml_toolbar_remove(main, "more");
    orv_xaml_toolbar_display(main, 0);
  }
}

// A secondary window's toolbar goes with the window: nothing of it is kept
// under the record once the window is destroyed.
TEST_F(Toolbar, DestroyedSecondaryWindowsForgetTheirToolbar) {
  OrvWindow2* second = orv_xaml_window_new2("Trip", 500, 400, 3, 0, nullptr);
  orv_xaml_toolbar_insert(second, 1, 0, kSave);
  orv_xaml_toolbar_display(second, 1);
  ASSERT_NE(toolbar_of(second), nullptr);
  orv_ui::Ref<Element> bar(&toolbar_of(second)->element());
  const void* record = second;
  orv_xaml_window_destroy(second);
  EXPECT_EQ(toolbar_of(const_cast<void*>(record)), nullptr);
  EXPECT_EQ(toolbar_item(const_cast<void*>(record), "save"), nullptr);
  EXPECT_EQ(bar->ref_count(), 1u);  // only this test holds the bar now
}

// The bar makes its buttons without handles, so nothing destroys a handle
// when one goes; its tooltip must go with it all the same, or the next
// element at that address would show it.
TEST_F(Toolbar, RemovedItemsTakeTheirTooltipAlong) {
  insert(0, kSave);
  orv_xaml_toolbar_display(main, 0);
  ASSERT_NE(item("save"), nullptr);
  const Element* address = item("save");
  orv_ui::Weak<Element> save(address);
  ASSERT_STREQ(tooltip_of(address), "Save");
  orv_xaml_toolbar_remove(main, "save");
  orv_xaml_toolbar_display(main, 0);
  settle();
  ASSERT_TRUE(save.expired());
  EXPECT_EQ(tooltip_of(address), nullptr);
  EXPECT_EQ(side_tables_holding(address), 0);
}

TEST_F(Toolbar, SidebarToggleIsRecordedWithoutAnElement) {
  insert(0, "B\torv::sidebar_toggle\t3\t1\t0");
  orv_xaml_toolbar_display(main, 0);
  EXPECT_EQ(item("orv::sidebar_toggle"), nullptr);
  EXPECT_EQ(bars_of(&window())->toolbar.get(), nullptr);
  EXPECT_EQ(orv_xaml_toggle_sidebar(), 0);
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
