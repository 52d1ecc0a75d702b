// Menus on a headless window: the main menu bar with its access keys and
// accelerators, context menus, and the items' commands and roles.

#include <cstring>

#include <gmock/gmock.h>

#include "accelerators.hpp"
#include "callbacks.hpp"
#include "orv/base/scope_guard.hpp"
#include "orv/ui/menu.hpp"
#include "orv/ui/window.hpp"
#include "shim_fixture.hpp"
#include "window_bars.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using orv_ui::test_control::hold_modifiers;
using orv_ui::test_control::inject_key;

// Shared by the whole file: the menu handler is passed as a plain function, so what it receives
// has to land in a global. Ids are appended in the order they arrive, which lets a test check both
// which commands ran and how often.
std::vector<uint64_t> commands;
void record_command(uint64_t id) { commands.push_back(id); }

// Each line is one tab-separated entry. S opens a submenu and E closes it, A is an item and R an
// item with a role. The numbers after the letter are id, role, key, modifiers and enabled, then
// come title, glyph and check mark. So "A 7 -1 188 3 1 Preferences" reports command 7 and shows
// "Ctrl+Shift+,", while 78 with modifiers 1 shows "Ctrl+N". Tests index the File rows from 0,
// Preferences, to 4, Exit, so inserting or reordering lines shifts their expectations.
constexpr const char* kMenu =
    "S\t0\t-1\t0\t0\t1\tFile\n"
    "A\t7\t-1\t188\t3\t1\tPreferences\t\t\n"
    "A\t8\t-1\t78\t1\t1\tNew\tE710\t\n"
    "A\t9\t-1\t79\t1\t1\tFollow\t\t1\n"
    "A\t10\t-1\t190\t1\t0\tGrey\t\t\n"
    "R\t0\t8\t0\t0\t1\tExit\n"
    "E\n"
    "S\t0\t-1\t0\t0\t1\tFormat\n"
    "A\t11\t-1\t0\t0\t1\tBold\n"
    "E\n";

class Menus : public ShimWindowTest {
 protected:
  // The list outlives each test, so it is emptied here; otherwise ids from an earlier test would
  // show up in the exact comparisons below.
  void SetUp() override {
    ShimWindowTest::SetUp();
    commands.clear();
    orv_xaml_set_menu_handler(record_command);
  }
  // Null both when the window has no bars record and when the record holds no menu bar, so a test
  // can compare with nullptr to say that no bar shows.
  orv_ui::Element* bar() {
    WindowBars* bars = bars_of(&window());
    return bars ? bars->menu_bar.get() : nullptr;
  }
  // Sends a full key stroke to the main window. The modifiers go in twice, as the loop's held
  // state and with the key event itself. They are let go only after settle(), so work queued by
  // the key still sees them held, and the next press starts from none.
  void press(uint32_t key, uint32_t modifiers) {
    hold_modifiers(loop(), modifiers);
    inject_key(window(), key, true, modifiers);
    inject_key(window(), key, false, modifiers);
    settle();
    hold_modifiers(loop(), 0);
  }
};

// The content's key handler counts what gets past the menus. Of the four presses, only the plain N
// and the disabled Ctrl+. should arrive there, hence a count of 2, while Preferences and New are
// reported as 7 and 8.
TEST_F(Menus, MainBarShowsPunctuationAndRunsItBeforeTheContent) {
  int content_keys = 0;
  orv_ui::Element* content = window().content();
  content->add_handler(orv_ui::Event::key_down, [&](orv_ui::Element&, orv_ui::EventArgs&) { ++content_keys; }, true);
  orv_xaml_set_app_menu(main, kMenu);
  ASSERT_NE(bar(), nullptr);
  EXPECT_EQ(bar()->get_string(orv_ui::Prop::name), "orv_menubar");
  // One entry: the disabled Ctrl+. item registers none.
  EXPECT_EQ(accelerator_count(), 1u);
  auto rows = orv_ui::menu_rows(*orv_ui::menu_bar_flyout(*bar(), 0));
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].accelerator_text, "Ctrl+Shift+,");
  EXPECT_EQ(rows[1].accelerator_text, "Ctrl+N");
  EXPECT_EQ(rows[1].entry->glyph, "\uE710");
  EXPECT_EQ(rows[3].accelerator_text, "Ctrl+.");

  press(188, orv_ui::kModControl | orv_ui::kModShift);
  EXPECT_EQ(commands, std::vector<uint64_t>{7});
  press(78, orv_ui::kModControl);  // the toolkit's own accelerator
  EXPECT_EQ(commands, (std::vector<uint64_t>{7, 8}));
  press(78, 0);  // typing N stays with the content
  EXPECT_EQ(commands, (std::vector<uint64_t>{7, 8}));
  press(190, orv_ui::kModControl);  // disabled: not registered, reaches the content
  EXPECT_EQ(commands, (std::vector<uint64_t>{7, 8}));
  EXPECT_EQ(content_keys, 2);

  // A new bar drops the old accelerators; a context menu registers none.
  orv_xaml_set_app_menu(main, "S\t0\t-1\t0\t0\t1\tEdit\nE\n");
  EXPECT_EQ(accelerator_count(), 0u);
  ElementHandle* field = keep(add(orv_ui::Kind::border, root, 0, 100, 50, 50));
  // Skipping the first line drops the File header, so the context menu starts with the Preferences
  // item itself. That item has the same Ctrl+Shift+, that gave the main bar its one entry, which
  // makes the count of 0 meaningful.
  orv_xaml_set_context_menu(field, kMenu + std::strlen("S\t0\t-1\t0\t0\t1\tFile\n"));
  EXPECT_EQ(accelerator_count(), 0u);
}

// Both titles start with F. File comes first and keeps it, so Format falls to its next letter, O,
// and Alt+O must open the second menu. Escape closes a menu without adding to the commands.
TEST_F(Menus, AccessKeysOpenTopLevelMenus) {
  orv_xaml_set_app_menu(main, kMenu);
  EXPECT_EQ(orv_ui::menu_bar_access_key(*bar(), 0), "F");
  EXPECT_EQ(orv_ui::menu_bar_access_key(*bar(), 1), "O");
  press('O', orv_ui::kModAlt);
  orv_ui::Element* format = orv_ui::menu_bar_flyout(*bar(), 1);
  ASSERT_TRUE(orv_ui::is_menu_flyout_open(*format));
  // Enter on the focused first row chooses it and closes the menu.
  inject_key(window(), orv_ui::kKeyEnter, true);
  settle();
  EXPECT_EQ(commands, std::vector<uint64_t>{11});
  EXPECT_FALSE(orv_ui::is_menu_flyout_open(*format));
  press('F', orv_ui::kModAlt);
  orv_ui::Element* file = orv_ui::menu_bar_flyout(*bar(), 0);
  ASSERT_TRUE(orv_ui::is_menu_flyout_open(*file));
  inject_key(window(), orv_ui::kKeyEscape, true);
  settle();
  EXPECT_FALSE(orv_ui::is_menu_flyout_open(*file));
  EXPECT_EQ(commands, std::vector<uint64_t>{11});
}

TEST_F(Menus, SecondaryWindowsGetTheirOwnBar) {
  OrvWindow2* second = orv_xaml_window_new2("Trip", 500, 400, 3, 0, nullptr);
  orv_ui::Window& other = *window_of(second);
  orv_xaml_window_set_menu(second, kMenu);
  WindowBars* bars = bars_of(&other);
  ASSERT_TRUE(bars && bars->menu_bar);
  EXPECT_EQ(bar(), nullptr);                // not the main window's
  EXPECT_EQ(accelerator_count(), 0u);       // punctuation is the main bar's alone
  hold_modifiers(loop(), orv_ui::kModAlt);
  inject_key(other, 'F', true, orv_ui::kModAlt);
  settle();
  hold_modifiers(loop(), 0);
  EXPECT_TRUE(orv_ui::is_menu_flyout_open(*orv_ui::menu_bar_flyout(*bars->menu_bar, 0)));
  // An empty description takes the bar away but leaves the window's bars record, which is why the
  // record can still be read on the next line.
  orv_xaml_window_set_menu(second, "");
  EXPECT_EQ(bars_of(&other)->menu_bar, nullptr);
  orv_xaml_window_destroy(second);
}

// The main bar's punctuation keys are the application's: they run in
// whichever window has the key, a secondary one with or without a bar.
TEST_F(Menus, MainBarPunctuationRunsInSecondaryWindows) {
  orv_xaml_set_app_menu(main, kMenu);
  OrvWindow2* plain = orv_xaml_window_new2("Trip", 500, 400, 3, 0, nullptr);
  OrvWindow2* barred = orv_xaml_window_new2("Notes", 500, 400, 4, 0, nullptr);
  orv_xaml_window_set_menu(barred, "S\t0\t-1\t0\t0\t1\tEdit\nE\n");
  // The keys are injected by hand because press() only reaches the main window. Neither window has
  // a Preferences item of its own, so each 7 can only come from the main bar, one per window.
  for (OrvWindow2* second : {plain, barred}) {
    orv_ui::Window& other = *window_of(second);
    const uint32_t ctrl_shift = orv_ui::kModControl | orv_ui::kModShift;
    hold_modifiers(loop(), ctrl_shift);
    inject_key(other, 188, true, ctrl_shift);
    inject_key(other, 188, false, ctrl_shift);
    settle();
    hold_modifiers(loop(), 0);
  }
  EXPECT_EQ(commands, (std::vector<uint64_t>{7, 7}));
  orv_xaml_window_destroy(plain);
  orv_xaml_window_destroy(barred);
}

// The resize handler is told of the new height within the call that sets the menu, with no
// settle() in between. With a bar the height drops below 860, and removing the bar must give back
// exactly 860.
TEST_F(Menus, BarTakesItsHeightFromTheContent) {
  double height = 0;
  orv_xaml_window_content_size(main, nullptr, &height);
  EXPECT_EQ(height, 860);
  std::vector<int32_t> heights;
  // Set on every run: the handler is the process's, and a function pointer
  // captures nothing. It goes when the test ends, before `heights` does.
  static std::vector<int32_t>* seen;
  seen = &heights;
  orv_xaml_window_on_resize(main, [](int32_t, int32_t h) { seen->push_back(h); });
  const orv::ScopeExit forget([this] { orv_xaml_window_on_resize(main, nullptr); });
  orv_xaml_set_app_menu(main, kMenu);
  ASSERT_FALSE(heights.empty());
  EXPECT_LT(heights.back(), 860);
  orv_xaml_set_app_menu(main, nullptr);
  EXPECT_EQ(bar(), nullptr);
  EXPECT_EQ(heights.back(), 860);
  // Only line feeds: an empty bar.
  orv_xaml_set_app_menu(main, "\n\n");
  ASSERT_NE(bar(), nullptr);
  EXPECT_TRUE(orv_ui::menu_bar_buttons(*bar()).empty());
}

TEST_F(Menus, TogglesKeepTheModelsMarkAndRolesClose) {
  orv_xaml_set_app_menu(main, kMenu);
  orv_ui::Element* file = orv_ui::menu_bar_flyout(*bar(), 0);
  auto rows = orv_ui::menu_rows(*file);
  // Row 2 is Follow, which the description marks as checked. Choosing it reports command 9 but
  // must not flip the mark: the check stays until a new description changes it.
  ASSERT_TRUE(orv_ui::choose_menu_row(*file, 2));
  EXPECT_EQ(commands, std::vector<uint64_t>{9});
  EXPECT_TRUE(rows[2].element->get_bool(orv_ui::Prop::is_checked));
  EXPECT_FALSE(orv_ui::choose_menu_row(*file, 3));  // disabled
  int quits = 0;
  // A lambda without captures is needed for the function pointer, so the counter is reached
  // through a static pointer, set again on each run because `quits` is a new local each time.
  static int* quit_count;
  quit_count = &quits;
  orv_xaml_set_quit_handler([] { ++*quit_count; });
  // The handler is the process's: it must not outlive `quits`.
  const orv::ScopeExit forget([] { orv_xaml_set_quit_handler(nullptr); });
  ASSERT_TRUE(orv_ui::choose_menu_row(*file, 4));  // the exit role
  settle();
  EXPECT_EQ(quits, 1);
}

TEST_F(Menus, ContextMenuOpensOnRightClickAndTheMenuKey) {
  ElementHandle* target = keep(add(orv_ui::Kind::border, root, 10, 10, 100, 40));
  orv_xaml_set_context_menu(target, "A\t5\t-1\t0\t0\t1\tCopy\n-\nA\t6\t-1\t0\t0\t1\tPaste\n");
  orv_ui::Element* flyout = orv_ui::context_flyout(*element_of(target));
  ASSERT_NE(flyout, nullptr);
  orv_ui::test_control::right_click_at(window(), {20, 20});
  settle();
  ASSERT_TRUE(orv_ui::is_menu_flyout_open(*flyout));
  // The separator takes up a row of its own: Copy is 0, the separator 1 and Paste 2. A single Down
  // must therefore land on Paste, stepping over the separator.
  orv_ui::Element* paste = orv_ui::menu_rows(*flyout)[2].element;
  inject_key(window(), orv_ui::kKeyDown, true);
  settle();
  EXPECT_EQ(window().focused(), paste);
  inject_key(window(), orv_ui::kKeyEnter, true);
  settle();
  EXPECT_EQ(commands, std::vector<uint64_t>{6});
  EXPECT_FALSE(orv_ui::is_menu_flyout_open(*flyout));

  window().focus(*element_of(target));
  orv_xaml_set_context_menu(target, "");
  EXPECT_EQ(orv_ui::context_flyout(*element_of(target)), nullptr);
}

TEST_F(Menus, ShowContextMenuOpensBelowTheElement) {
  ElementHandle* target = keep(add(orv_ui::Kind::border, root, 10, 10, 100, 40));
  settle();
  orv_xaml_show_context_menu(target, "A\t5\t-1\t0\t0\t1\tCopy\n");
  auto popups = window().open_popups();
  ASSERT_EQ(popups.size(), 1u);
  // The popup starts at the target's bottom edge: top 10 plus height 40 gives 50.
  EXPECT_EQ(popups[0]->get_double(orv_ui::Prop::vertical_offset), 50);
  ASSERT_TRUE(orv_ui::choose_menu_row(*popups[0], 0));
  EXPECT_EQ(commands, std::vector<uint64_t>{5});
  EXPECT_TRUE(window().open_popups().empty());
  // An empty description opens no popup at all, rather than an empty one.
  orv_xaml_show_context_menu(target, "");
  EXPECT_TRUE(window().open_popups().empty());
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
