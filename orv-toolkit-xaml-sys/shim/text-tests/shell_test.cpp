// The shell's surfaces: status items and their menus, the icons drawn for
// them and for the badge, taskbar progress, the jump list, opening URLs,
// and posts that outlive the main window.

#include <string>
#include <utility>

#include <gmock/gmock.h>

#include "platform/os/shell.hpp"
#include "shell_icons.hpp"
#include "shim_fixture.hpp"
#include "tray.hpp"
#include "window_settings.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using platform_os::TrayChange;
using platform_os::TrayInput;
namespace shell = platform_os::testing;

// One call of the status item handler. Quitting arrives as exit 1 with command 0, other choices as
// exit 0 with their command.
struct StatusReport {
  int32_t exit;
  uint64_t command;
  friend bool operator==(const StatusReport&, const StatusReport&) = default;
};
// Global because the handler is a lambda without captures and has no other place to put its
// reports; SetUp empties it for each test.
std::vector<StatusReport> status_reports;

class Shell : public ShimWindowTest {
 protected:
  void SetUp() override {
    ShimWindowTest::SetUp();
    status_reports.clear();
    orv_xaml_set_status_item_handler([](int32_t exit, uint64_t command) { status_reports.push_back({exit, command}); });
    // A static outlives the fixture object, so without this a test would start from the count of
    // the one before.
    runs = 0;
  }

  // Ends the main window as an app's last window closing does.
  void close_main_window() {
    // The root goes before its window, and the pointer is cleared so that the destroyed element is
    // not used again.
    orv_xaml_destroy_element(root);
    root = nullptr;
    orv_xaml_destroy_main_window();
  }

  // Posts a call that counts its runs in `runs`; answers whether it was taken.
  static int32_t post_counted() { return orv_xaml_post([](void*) { ++runs; }, nullptr); }

  // Static because the posted function captures nothing and is given a null context.
  static inline int runs = 0;
};

// Colour only, with the top byte 0: the alpha of each icon pixel comes from how much the glyph
// covers it.
constexpr uint32_t kWhite = 0xFFFFFF;

int alpha(uint32_t p) { return int(p >> 24); }

TEST_F(Shell, StatusItemsRecordTheirChanges) {
  orv_xaml_status_item_set("a", "Trips", "E710", "", 0, 7, "");
  // The same key again, so the item is modified instead of added a second time.
  orv_xaml_status_item_set("a", "Trips (2)", "E710", "", 0, 7, "");
  auto records = shell::tray_records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].change, TrayChange::add);
  EXPECT_EQ(records[1].change, TrayChange::modify);
  EXPECT_EQ(records[1].tooltip, "Trips (2)");
  EXPECT_EQ(records[1].icon, records[0].icon);  // not redrawn
  // Without this, two missing icons would also pass the comparison above.
  ASSERT_NE(records[0].icon, nullptr);

  // Two limits at once: the 200 characters are cut to 127, and a file that cannot be read leaves
  // the item without an icon of its own.
  orv_xaml_status_item_set("b", std::string(200, 'x').c_str(), "", "/no/such/file.png", 0, 0, "");
  EXPECT_EQ(shell::tray_records().back().tooltip, std::string(127, 'x'));
  EXPECT_EQ(shell::tray_records().back().icon, nullptr);  // the standard icon
  // Ids count up from 1 as new keys arrive: "a" is 1, "b" is 2 and "c" will be 3.
  EXPECT_EQ(shell::tray_records().back().icon_id, 2u);
  orv_xaml_status_item_set("c", "", "", "", 0, 0, "");
  // The list names the keys to keep, one per line, so "c" is the one removed.
  orv_xaml_status_item_retain("a\nb");
  EXPECT_EQ(shell::tray_records().back().change, TrayChange::remove);
  EXPECT_EQ(shell::tray_records().back().icon_id, 3u);
  // A new taskbar knows none of the icons, so the two items left are recorded again in their
  // order: "a" with id 1, then "b", known by its cut tooltip.
  taskbar_recreated();
  records = shell::tray_records();
  ASSERT_GE(records.size(), 2u);
  EXPECT_EQ(records[records.size() - 2].icon_id, 1u);
  EXPECT_EQ(records.back().tooltip, std::string(127, 'x'));
  orv_xaml_status_item_retain(nullptr);
  orv_xaml_status_item_set("d", "", "", "", 0, 0, "");
  EXPECT_EQ(shell::tray_records().back().icon_id, 4u);  // ids are never reused
}

TEST(TrayTitles, AreCutOnCharacterBoundaries) {
  std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
  // 126 letters and the two units of the emoji make 128, one too many. Half a surrogate pair is no
  // character, so the whole emoji goes and 126 units remain. With 125 letters the sum is exactly
  // 127 and all of it stays.
  EXPECT_EQ(cut_to_utf16_units(std::string(126, 'a') + emoji, 127), std::string(126, 'a'));
  EXPECT_EQ(cut_to_utf16_units(std::string(125, 'a') + emoji, 127), std::string(125, 'a') + emoji);
  // A lone lead byte is converted before it is counted, and comes out as one replacement
  // character.
  EXPECT_EQ(cut_to_utf16_units("\xC3", 127), "\xEF\xBF\xBD");
}

TEST_F(Shell, ClicksAndMenusReportTheirCommands) {
  // "a" has a command of its own, 7, so selecting it reports that and its menu needs the context
  // click. "b" has command 0, so selecting it opens the menu.
  orv_xaml_status_item_set("a", "A", "", "", 0, 7, "A\t3\t-1\t0\t0\t1\tOpen\n");
  orv_xaml_status_item_set("b", "B", "", "", 0, 0, "A\t9\t-1\t0\t0\t1\tA\nR\t0\t4\t0\t0\t1\tUndo\nR\t0\t8\t0\t0\t1\tQuit\n");
  shell::click_tray_icon(1, TrayInput::select);
  EXPECT_EQ(status_reports, (std::vector<StatusReport>{{0, 7}}));
  // The choice is set up before the click, because the menu is shown and answered during the
  // click. It serves one menu: the last click on "b" has none waiting, so that menu closes without
  // a report.
  shell::choose_in_next_tray_menu(1);
  shell::click_tray_icon(1, TrayInput::context_menu);
  shell::choose_in_next_tray_menu(1);
  shell::click_tray_icon(2, TrayInput::select);
  shell::choose_in_next_tray_menu(2);
  shell::click_tray_icon(2, TrayInput::context_menu);
  shell::click_tray_icon(2, TrayInput::context_menu);  // dismissed
  shell::click_tray_icon(99, TrayInput::select);
  EXPECT_EQ(status_reports, (std::vector<StatusReport>{{0, 7}, {0, 3}, {0, 9}, {1, 0}}));
  auto menus = shell::shown_tray_menus();
  // One menu for "a" and three for "b". The dismissed one was shown too, so it counts, while the
  // select on "a" and the click on the unknown icon 99 showed none.
  ASSERT_EQ(menus.size(), 4u);
  ASSERT_EQ(menus[1].size(), 2u);  // the Undo role is absent
  EXPECT_EQ(menus[1][1].title, "Quit");
  // Ids follow the entries that are shown: with Undo left out, Quit is 2 and not 3.
  EXPECT_EQ(menus[1][1].id, 2u);
}

TEST(ShellIcons, GlyphsAreCoveredInTheirColour) {
  // The plus, large enough that its bars cover whole pixels.
  platform_os::IconRef white = glyph_icon(0xE710, kWhite, 48);
  // Same glyph and size as the white one, so coverage can be compared pixel by pixel.
  platform_os::IconRef black = glyph_icon(0xE710, 0, 48);
  ASSERT_NE(white, nullptr);
  ASSERT_NE(black, nullptr);
  int opaque = 0;
  for (std::size_t i = 0; i < white->pixels.size(); ++i) {
    uint32_t w = white->pixels[i], b = black->pixels[i];
    // Premultiplied: white's channels equal its coverage, black's are 0.
    EXPECT_EQ(w, uint32_t(alpha(w)) * 0x01010101u);
    EXPECT_EQ(b, w & 0xFF000000u);
    opaque += alpha(w) == 255;
  }
  // An empty picture would pass both comparisons in the loop; this asks for at least one fully
  // covered pixel.
  EXPECT_GT(opaque, 0);
  EXPECT_EQ(white->at(0, 0), 0u);
  // A character that is not one of the icon glyphs, here the letter A, gives no icon rather than a
  // blank one.
  EXPECT_EQ(glyph_icon(0x0041, kWhite, 16), nullptr);
}

TEST(ShellIcons, BadgesAreRedDiscsWithWhiteCounts) {
  auto white_pixels = [](const platform_os::IconImage& icon) {
    // Text over the red disc: every channel high.
    return std::ranges::count_if(icon.pixels, [](uint32_t p) {
      // The disc's own colour, C4 2B 1C, exceeds the limit in red alone, so the disc is not
      // counted as text.
      return ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0 && (p & 0xFF) > 0xC0;
    });
  };
  // No digits to spare: zero, one digit, two digits and a count past 99. Zero still draws a badge
  // here; hiding it is left to the call that sets the badge, tested below.
  for (uint32_t count : {0u, 7u, 42u, 150u}) {
    platform_os::IconRef badge = badge_icon(1, count);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->size, 16);
    // The pixel at 8, 1 is at the top centre, inside the disc but above the text; 0, 0 is a corner
    // outside the disc.
    EXPECT_EQ(badge->at(8, 1), 0xFFC42B1Cu) << count;
    EXPECT_EQ(badge->at(0, 0), 0u) << count;
    EXPECT_GT(white_pixels(*badge), 0) << count;
  }
  EXPECT_EQ(white_pixels(*badge_icon(2, 42)), 0);
}

TEST_F(Shell, TaskbarBadgeAndProgress) {
  struct BadgeCase {
    int32_t kind, count;
    bool shown;
    const char* description;
  };
  // Kind 2 is described by a bullet whatever its count. A count of 0 clears the icon and the
  // description, yet the taskbar still holds a record of that.
  for (const BadgeCase& c : {BadgeCase{1, 5, true, "5"}, BadgeCase{1, 150, true, "150"},
                             BadgeCase{2, 9, true, "\u2022"}, BadgeCase{1, 0, false, ""}}) {
    orv_xaml_set_alert_badge(c.kind, c.count);
    auto badge = shell::taskbar_badge();
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->icon != nullptr, c.shown) << c.count;
    EXPECT_EQ(badge->description, c.description);
  }
  struct ProgressCase {
    int32_t state;
    double value;
    platform_os::TaskbarProgress expected;
  };
  // Values become thousandths and are kept within 0 to 1000: 0.5 gives 500, 1.7 gives 1000 and -1
  // gives 0. State 1 carries no value, so 0.3 becomes 0, and the unknown state 7 is taken as 0.
  for (const ProgressCase& c : {ProgressCase{2, 0.5, {2, 500}}, ProgressCase{2, 1.7, {2, 1000}},
                                ProgressCase{1, 0.3, {1, 0}}, ProgressCase{7, 0.3, {0, 0}},
                                ProgressCase{4, -1, {4, 0}}}) {
    orv_xaml_set_app_progress(c.state, c.value);
    EXPECT_EQ(shell::taskbar_progress(), c.expected) << c.state << " " << c.value;
  }
}

TEST_F(Shell, BadgeAndProgressSetEarlyShowWithTheMainWindow) {
  orv_xaml_destroy_element(std::exchange(root, nullptr));
  reset();
  // There is no main window at this point, so both settings have to be held until one opens.
  orv_xaml_set_app_progress(2, 0.25);
  orv_xaml_set_alert_badge(1, 3);
  EXPECT_FALSE(shell::taskbar_badge());
  OrvHostWindow* window = open_main();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(shell::taskbar_progress(), (platform_os::TaskbarProgress{2, 250}));
  ASSERT_TRUE(shell::taskbar_badge());
  EXPECT_EQ(shell::taskbar_badge()->description, "3");
  // The fixture's members still refer to what was taken down above; they are pointed at the new
  // window so that the fixture goes on with that one.
  main = window;
  root = orv_xaml_window_root(main);
}

TEST_F(Shell, JumpListTasks) {
  // A line needs a title, a tab and a URL: three of these lack one and are dropped. What follows a
  // second tab is ignored, so the last URL is "x". Double quotes in a URL become single ones,
  // since the URL itself stands in double quotes.
  orv_xaml_set_jump_list("orv.travel",
                         "Rome\thttps://orv.example/trip?name=\"rome\"\nno tab\n\thttps://x\nEmpty url\t\nParis\tx\textra\n");
  auto tasks = shell::jump_list("orv.travel");
  ASSERT_TRUE(tasks);
  EXPECT_EQ(*tasks, (std::vector<platform_os::JumpTask>{
                        {"Rome", "--orv-open-url \"https://orv.example/trip?name='rome'\""},
                        {"Paris", "--orv-open-url \"x\""}}));
  // With no usable line left the list is removed, not kept empty or as it was.
  orv_xaml_set_jump_list("orv.travel", "only\nbad lines\n");
  EXPECT_FALSE(shell::jump_list("orv.travel"));
  // A list is set again first, so that there is something for null to remove.
  orv_xaml_set_jump_list("orv.travel", "A\tb");
  orv_xaml_set_jump_list("orv.travel", nullptr);
  EXPECT_FALSE(shell::jump_list("orv.travel"));
}

// The started process splits a task's arguments by the system's rules:
// backslashes mean themselves except before a quote, where each pair is
// one backslash, so those before the closing quote are doubled.
TEST(JumpListArguments, QuoteTheUrlAsOneArgument) {
  // One backslash at the end becomes two and two become four, because the closing quote follows
  // them. In a\"b the inner quote turns into a single quote, so the backslash before it no longer
  // precedes a double quote and stays as it is.
  const struct {
    std::string url, arguments;
  } cases[] = {
      {"https://orv.example/trip", R"(--orv-open-url "https://orv.example/trip")"},
      {R"(https://orv.example/?q="a")", R"(--orv-open-url "https://orv.example/?q='a'")"},
      {R"(C:\Trips\)", R"(--orv-open-url "C:\Trips\\")"},
      {R"(x\\)", R"(--orv-open-url "x\\\\")"},
      {R"(\)", R"(--orv-open-url "\\")"},
      {R"(a\"b)", R"(--orv-open-url "a\'b")"},
      {R"(a\")", R"(--orv-open-url "a\'")"},
      {"travel://city 3/a b", R"(--orv-open-url "travel://city 3/a b")"},
  };
  for (const auto& c : cases) {
    auto tasks = parse_jump_list(("T\t" + c.url).c_str());
    ASSERT_EQ(tasks.size(), 1u) << c.url;
    EXPECT_EQ(tasks[0].arguments, c.arguments) << c.url;
  }
}

// The shell shows menu items and tasks as it converts them: each byte that
// is not UTF-8 is one replacement character, valid text passes as given.
TEST_F(Shell, MenuAndTaskTitlesThatAreNotUtf8ShowReplacementCharacters) {
  const struct {
    std::string given, shown;
  } cases[] = {
      {"Ky\x80oto", "Ky\uFFFDoto"},
      {"Nice \xE2\x82", "Nice \uFFFD\uFFFD"},
      {"\xC0\xAF\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xF0\x9F\x97\xBA\xF5", "\U0001F5FA\uFFFD"},
      {"T\xC5\x8Dky\xC5\x8D", "T\xC5\x8Dky\xC5\x8D"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    // S opens a submenu and E ends it, so "Inside" belongs to the submenu and the top level has
    // two entries.
    orv_xaml_status_item_set("a", "A", "", "", 0, 0,
                             ("A\t3\t-1\t0\t0\t1\t" + c.given + "\nS\t0\t-1\t0\t0\t1\t" + c.given +
                              "\nA\t4\t-1\t0\t0\t1\tInside\nE\n")
                                 .c_str());
    shell::click_tray_icon(1, TrayInput::context_menu);
    // The shown menus add up over the cases, so the latest is the last one.
    auto menus = shell::shown_tray_menus();
    ASSERT_FALSE(menus.empty());
    ASSERT_EQ(menus.back().size(), 2u);
    EXPECT_EQ(menus.back()[0].title, c.shown) << "an item";
    EXPECT_EQ(menus.back()[1].title, c.shown) << "a submenu";

    orv_xaml_set_jump_list("orv.travel", (c.given + "\thttps://orv.example/trip").c_str());
    auto tasks = shell::jump_list("orv.travel");
    ASSERT_TRUE(tasks);
    ASSERT_EQ(tasks->size(), 1u);
    EXPECT_EQ((*tasks)[0].title, c.shown) << "a task";
  }
}

TEST_F(Shell, OnlyWebAndMailUrlsAreOpened) {
  shell::record_launches(true);
  // The first three pass, and the scheme may be in capitals. The others fail on their scheme, a
  // space, missing slashes, a leading dash, a line feed or being empty.
  for (const char* url : {"https://orv.example/a?b=c", "HTTP://orv.example", "mailto:someone@orv.example",
                          "file:///etc/passwd", "javascript:alert(1)", "https://a b", "https:no-slashes",
                          "--help", "https://x\n--y", ""}) {
    orv_xaml_open_url(url);
  }
  orv_xaml_open_url(nullptr);
  EXPECT_EQ(shell::launched_urls(), (std::vector<std::string>{"https://orv.example/a?b=c", "HTTP://orv.example",
                                                              "mailto:someone@orv.example"}));
  shell::record_launches(false);
}

TEST_F(Shell, PostsOutliveTheMainWindowWhenTheAppKeepsRunning) {
  orv_xaml_set_keep_running(1);
  close_main_window();
  EXPECT_EQ(post_counted(), 1);
  settle();
  EXPECT_EQ(runs, 1);
}

// The shell window runs the posts whenever it exists: made after the main
// window went, or asked for and then no longer (which changes nothing).
TEST_F(Shell, PostsResumeWhenTheShellWindowComesAfterTheMainWindow) {
  // Nothing is left to run a post, so it is refused with 0. It is not held for later either: the
  // count at the end is 1, from the second post alone.
  close_main_window();
  EXPECT_EQ(post_counted(), 0);
  orv_xaml_set_keep_running(1);
  EXPECT_EQ(post_counted(), 1);
  settle();
  EXPECT_EQ(runs, 1);
}

TEST_F(Shell, TurningKeepRunningOffKeepsTheShellWindow) {
  orv_xaml_set_keep_running(1);
  orv_xaml_set_keep_running(0);
  close_main_window();
  EXPECT_EQ(post_counted(), 1);
  settle();
  EXPECT_EQ(runs, 1);
}

TEST_F(Shell, PostsOutliveTheMainWindowWhileASecondWindowIsOpen) {
  // Opened before the main window closes and without asking to keep running, so this window alone
  // is the reason that posts are still taken.
  OrvWindow2* second = orv_xaml_window_new2("Trip", 500, 400, 3, 0, nullptr);
  ASSERT_NE(second, nullptr);
  close_main_window();
  EXPECT_EQ(post_counted(), 1);
  settle();
  EXPECT_EQ(runs, 1);
  // The test opened this window itself, so it also closes it, after the post has run.
  orv_xaml_window_destroy(second);
}

TEST_F(Shell, PostsEndWithTheMainWindowOtherwise) {
  // Neither a second window nor a request to keep running here, so the post is refused.
  close_main_window();
  EXPECT_EQ(post_counted(), 0);
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
