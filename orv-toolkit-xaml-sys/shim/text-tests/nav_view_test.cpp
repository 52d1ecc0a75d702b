// The navigation element through the C interface: the menu with headers and
// icons, selection reports and their silence under programmatic changes,
// pane modes, the header, and the document tab strip.

#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "doc_tabs.hpp"
#include "elements.hpp"
#include "golden_compare.hpp"
#include "orv/ui/tab_view.hpp"
#include "orv/ui/test_control.hpp"
#include "records.hpp"
#include "nav_view.hpp"
#include "text_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using orv_ui::Element;
using orv_ui::Kind;
using orv_ui::Prop;
using ::testing::ElementsAre;

// What the navigation element told the backend.
struct Reports {
  // Indices as they cross the interface: they count items only and skip section headers, so they
  // differ from positions in rows().
  std::vector<int32_t> selected;
  // One width and height per report, in order of arrival. A change of layout may report more than
  // once, so most tests settle and then read back().
  std::vector<std::pair<int32_t, int32_t>> sizes;
  int backs = 0;
  std::vector<std::string> tabs;  // "kind index key"

  // The context is the address of a Reports passed as an integer. The Reports must therefore
  // outlive each view that can still call back with it.
  static Reports& of(uint64_t ctx) { return *reinterpret_cast<Reports*>(ctx); }
  static void on_select(uint64_t ctx, int32_t index) { of(ctx).selected.push_back(index); }
  static void on_resize(uint64_t ctx, int32_t, int32_t w, int32_t h) { of(ctx).sizes.emplace_back(w, h); }
  static void on_back(uint64_t ctx) { ++of(ctx).backs; }
  // The three values are joined with spaces. Closing the first tab with key p reads "1 0 p", and a
  // report with an empty key ends in a space, as in "0 0 ".
  static void on_tab(uint64_t ctx, int32_t kind, int32_t index, const char* key) {
    of(ctx).tabs.push_back(std::to_string(kind) + " " + std::to_string(index) + " " + key);
  }
};

// Walks depth first, the parent before its children, so the results come in tree order. Tests that
// pick an element by index, such as the second button, rely on that order. It appends to `out` and
// does not clear it.
void collect(Element& e, Kind kind, std::vector<Element*>& out) {
  if (e.kind() == kind) out.push_back(&e);
  for (const orv_ui::Ref<Element>& child : e.children()) collect(*child, kind, out);
}

// The pointers are borrowed from the tree. Rebuilding the menu replaces its rows, so a list taken
// earlier must be fetched again.
std::vector<Element*> all_of(ElementHandle* root, Kind kind) {
  std::vector<Element*> found;
  collect(*element_of(root), kind, found);
  return found;
}

// An element counts as shown only if neither it nor an ancestor is collapsed. A row in a closed
// minimal pane is thus not shown, although its own visibility may still say visible.
bool shown(const Element& e) {
  for (const Element* at = &e; at; at = at->parent())
    if (at->get_enum<orv_ui::Visibility>(Prop::visibility) == orv_ui::Visibility::collapsed) return false;
  return true;
}

// Looks at the element's own property alone. The section header tests need this: in the minimal
// mode the headers stay marked visible while the pane around them is hidden.
bool visible(const Element& e) {
  return e.get_enum<orv_ui::Visibility>(Prop::visibility) == orv_ui::Visibility::visible;
}

class NavView : public TextWindowTest {
 protected:
  // Makes the view 640 by 400 in the test window and settles, so the first layout is done and its
  // size reported before the test goes on. It overwrites `nav` and `content`, so a test that calls
  // it again must destroy the old ones first.
  ElementHandle* make_nav(int32_t minimal = 0, int32_t tabs = 0, int32_t add_button = 0, int32_t right_to_left = 0) {
    nav = orv_xaml_nav_new(uint64_t(&reports), Reports::on_select, Reports::on_resize, Reports::on_back, &content,
                           minimal, right_to_left, tabs, add_button, "New trip", Reports::on_tab);
    orv_xaml_set_geometry(nav, 0, 0, 640, 400);
    orv_xaml_add_child(root, nav);
    settle();
    return nav;
  }
  // Runs before the base class takes the window down. The null checks cover tests that made no
  // view or gave up `nav` after destroying it themselves.
  void TearDown() override {
    if (content) orv_xaml_destroy_element(content);
    if (nav) orv_xaml_destroy_element(nav);
    TextWindowTest::TearDown();
  }
  // The menu rows, headers included, in order.
  std::vector<Element*> rows() { return all_of(nav, Kind::list_view_item); }
  // The click goes to a point in the window, not to the element, so whatever lies there receives
  // it. Settling first makes the centre match the latest layout; settling afterwards lets the
  // reports arrive before the caller checks them.
  void tap(const Element& e) {
    settle();
    orv_ui::Point centre = e.transform_to_window().apply({e.actual_size().width / 2, e.actual_size().height / 2});
    orv_ui::test_control::click_at(window(), centre);
    settle();
  }
  // The last list runs parallel to the titles, and each header goes in before its item. The rows
  // become Europe, Paris, South, Rome, so Paris is row 1 and item 0, and Rome is row 3 and item 1.
  void items_with_headers() {
    orv_xaml_nav_set_items(nav, "Paris\nRome", "", "", "", "", "", "", "Europe\nSouth");
  }

  // The views hold the address of this member, so it has to stay in place until TearDown has
  // destroyed them.
  Reports reports;
  ElementHandle* nav = nullptr;
  ElementHandle* content = nullptr;
};

TEST_F(NavView, HeadersAreSkippedByTheIndexThatCrossesTheInterface) {
  make_nav();
  items_with_headers();
  std::vector<Element*> r = rows();
  ASSERT_EQ(r.size(), 4u);  // header, item, header, item
  EXPECT_FALSE(r[0]->get_bool(Prop::is_enabled));
  EXPECT_FALSE(r[2]->get_bool(Prop::is_enabled));
  // Row 3 is the second item and reports 1; row 1 is the first and reports 0. A tap on the header
  // between them would show up as an extra entry.
  tap(*r[3]);
  tap(*r[2]);  // a header is not selectable
  tap(*r[1]);
  EXPECT_THAT(reports.selected, ElementsAre(1, 0));
}

TEST_F(NavView, ProgrammaticChangesReportNoSelection) {
  make_nav();
  items_with_headers();
  orv_xaml_nav_set_selected(nav, 1);
  Element* list = all_of(nav, Kind::list_view)[0];
  // The list's own index counts headers too: item 1 sits behind two headers and one item, at
  // position 3.
  EXPECT_EQ(list->get_int(Prop::selected_index), 3);
  // There are two items, so index 2 names none. It clears the selection instead of keeping item 1.
  orv_xaml_nav_set_selected(nav, 2);  // past the last item
  EXPECT_EQ(list->get_int(Prop::selected_index), -1);
  orv_xaml_nav_set_selected(nav, 0);
  orv_xaml_nav_set_selected(nav, -1);
  EXPECT_EQ(list->get_int(Prop::selected_index), -1);
  // Selects again so that the rebuild has a selection to lose; without it the silence afterwards
  // would prove nothing.
  orv_xaml_nav_set_selected(nav, 0);
  items_with_headers();  // rebuilding clears the selection quietly too
  EXPECT_TRUE(reports.selected.empty());
}

TEST_F(NavView, CompactAndTopPanesHideSectionHeaders) {
  make_nav();
  items_with_headers();
  // Hiding and showing modes alternate, so a header state left over from the step before is
  // noticed. Mode 7 is no known mode and is taken as the left pane.
  const struct {
    int32_t mode;
    bool headers_shown;
  } cases[] = {{2, false}, {0, true}, {3, false}, {1, true}, {7, true}};
  for (const auto& c : cases) {
    orv_xaml_nav_set_pane(nav, c.mode);
    // Read without settling: the header visibility changes within the call that sets the mode and
    // does not wait for a layout.
    std::vector<Element*> r = rows();
    for (std::size_t i : {0u, 2u}) EXPECT_EQ(visible(*r[i]), c.headers_shown) << "mode " << c.mode;
    EXPECT_TRUE(visible(*r[1])) << "mode " << c.mode;
  }
  // Back in the left pane, it is open at its standard width.
  settle();
  // The first border in tree order is the pane. The last mode set was 7, so this also checks the
  // width of the fallback.
  Element* pane = all_of(nav, Kind::border)[0];
  EXPECT_DOUBLE_EQ(pane->actual_size().width, 240);
}

orv_ui::Rect box_of(const Element& e) {
  const orv_ui::Point at = e.transform_to_window().apply({0, 0});
  return {at.x, at.y, e.actual_size().width, e.actual_size().height};
}

// Each pane mode places the pane, its rows and the content, and a tap on a
// row it shows selects that row.
TEST_F(NavView, EachPaneModeLaysOutItsRowsAndATapOnAShownRowSelectsIt) {
  make_nav();
  items_with_headers();
  // How the rows are expected to lie: stacked with labels, side by side with labels, stacked with
  // icons only, or not shown at all.
  enum class Rows { down, across, icons, none };
  // The order matters, because one view passes through all the cases. The toggle shows in the
  // first case, and the modes after it turn it off, so the second left pane is expected without
  // it.
  const struct {
    int32_t mode;
    orv_ui::Rect pane;  // empty when the pane does not show
    Rows rows;
    bool toggle;
  } cases[] = {
      {0, {0, 0, 240, 400}, Rows::down, true},
      {2, {0, 0, 640, 40}, Rows::across, false},
      {3, {0, 0, 48, 400}, Rows::icons, false},
      {1, {}, Rows::none, false},
      {0, {0, 0, 240, 400}, Rows::down, false},  // the toggle stays as the minimal pane left it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode);
    orv_xaml_nav_set_pane(nav, c.mode);
    // The case before ends with Paris selected, so the selection is cleared to give each case the
    // same start.
    orv_xaml_nav_set_selected(nav, -1);
    settle();
    orv_ui::NavigationView& view = *navigation_view_of(nav);
    // A hidden pane counts as an empty rectangle, so the sums below give the content the full 640
    // by 400 without a case of their own.
    const orv_ui::Rect pane = shown(view.pane()) ? box_of(view.pane()) : orv_ui::Rect{};
    EXPECT_EQ(pane, c.pane);
    EXPECT_EQ(shown(*view.pane().child()->children()[0]), c.toggle) << "the pane toggle";
    // The content takes what the pane leaves: beside it, or below the top pane.
    const orv_ui::Rect content_box = box_of(*element_of(content));
    // With the pane on top the content starts at y 40 and is 640 by 360. Beside the left pane it
    // starts at x 240 and is 400 by 400; beside the compact one it starts at 48 and is 592 wide.
    const bool top = c.rows == Rows::across;
    EXPECT_EQ(content_box.x, top ? 0 : pane.width);
    EXPECT_EQ(content_box.width, top ? 640 : 640 - pane.width);
    EXPECT_EQ(content_box.y, top ? pane.height : 0);
    EXPECT_EQ(content_box.height, top ? 400 - pane.height : 400);
    ASSERT_FALSE(reports.sizes.empty());
    EXPECT_EQ(reports.sizes.back(), std::pair(int32_t(content_box.width), int32_t(content_box.height)));
    const std::vector<Element*> r = rows();
    const orv_ui::Rect paris = box_of(*r[1]), rome = box_of(*r[3]);
    switch (c.rows) {
      case Rows::down:
      case Rows::icons:
        EXPECT_EQ(paris.x, pane.x);
        EXPECT_EQ(rome.x, pane.x);
        EXPECT_EQ(paris.width, pane.width) << "a row spans the pane";
        // Not an exact match, since the South header stands between the two rows in the left pane.
        EXPECT_GE(rome.y, paris.y + paris.height);
        break;
      case Rows::across:
        EXPECT_EQ(paris.y, 0);
        EXPECT_EQ(rome.y, 0);
        // Exact, because the top pane collapses the header between them and it takes no room.
        EXPECT_EQ(rome.x, paris.x + paris.width) << "the rows follow one another";
        break;
      case Rows::none: break;
    }
    for (Element* item : {r[1], r[3]}) {
      std::vector<Element*> texts;
      collect(*item, Kind::text_block, texts);
      ASSERT_FALSE(texts.empty());
      // The last text block in a row is its label. In the minimal case it is hidden through the
      // pane, in the compact case while the row itself still shows.
      EXPECT_EQ(shown(*texts.back()), c.rows == Rows::down || c.rows == Rows::across) << "the row's label";
    }
    // Drops the reports of earlier cases so that only the two taps below are counted.
    reports.selected.clear();
    if (c.rows == Rows::none) {
      EXPECT_FALSE(shown(*r[1]));
      continue;
    }
    tap(*r[3]);
    tap(*r[1]);
    EXPECT_THAT(reports.selected, ElementsAre(1, 0));
    EXPECT_EQ(view.selected_item(), r[1]);
  }
}

// Across the top the pane header leads and the rows follow it, scrolling
// within the room it leaves: a row scrolled to is taken by a tap, and one
// scrolled away under the header is out of reach. Custom pane content
// follows the rows at the bar's end.
TEST_F(NavView, TheTopPaneLeadsWithItsHeaderAndScrollsItsRowsBesideIt) {
  make_nav();
  // No section headers here, so a row's position and its item index are the same number.
  orv_xaml_nav_set_items(nav, "Paris\nRome\nOslo\nLima\nKyiv", "", "", "", "", "", "", "");
  orv_xaml_nav_set_pane(nav, 2);
  ElementHandle* header = keep(orv_xaml_container_new());
  // At 400 wide the header leaves 240 of the 640 to the rows, which is the scroller's box checked
  // below.
  orv_xaml_set_geometry(header, 0, 0, 400, 40);
  orv_xaml_nav_set_page(nav, header);
  settle();
  orv_ui::NavigationView& view = *navigation_view_of(nav);
  const Element& bar = *view.menu().parent();
  EXPECT_EQ(box_of(*element_of(header)).x, 0);
  EXPECT_EQ(box_of(bar), (orv_ui::Rect{400, 0, 240, 40}));
  const std::vector<Element*> r = rows();
  EXPECT_EQ(box_of(*r[0]).x, 400);
  const Element& last = *r.back();
  // If all the rows fitted, the loop below would not run and the test would pass without any
  // scrolling.
  ASSERT_GT(box_of(last).x, 640) << "the last row starts out of sight";
  // Turns the wheel until the last row's right edge is within the window. The limit of 20 keeps a
  // pane that does not scroll from looping forever; the assertion after it then fails.
  for (int turn = 0; turn < 20 && box_of(last).x + box_of(last).width > 640; ++turn) {
    // The point lies over the rows, which take x 400 to 640 and y 0 to 40.
    orv_ui::test_control::inject_wheel(window(), {500, 20}, 120, true);
    settle(1000);
  }
  ASSERT_LE(box_of(last).x + box_of(last).width, 640) << "the wheel brings it into sight";
  // A tap aims at the row's centre. With that left of 400 it lands on the header, so only the last
  // row, item 4, may be reported.
  ASSERT_LT(box_of(*r[0]).x + box_of(*r[0]).width / 2, 400) << "the first row went under the header";
  tap(last);
  tap(*r[0]);
  EXPECT_THAT(reports.selected, ElementsAre(4));

  // The custom content takes the place of the page header: the rows start at x 0 again and end at
  // 540, where the 100 wide content begins.
  ElementHandle* custom = keep(orv_xaml_container_new());
  orv_xaml_set_geometry(custom, 0, 0, 100, 40);
  orv_xaml_nav_content(nav, custom);
  settle();
  EXPECT_EQ(box_of(*element_of(custom)).x, 540);
  EXPECT_EQ(box_of(bar), (orv_ui::Rect{0, 0, 540, 40}));
}

// Right to left the back button is on the right, so the room is kept there.
TEST_F(NavView, TheMinimalHeadersRoomIsOnTheReadingStartSide) {
  // Set by the left to right pass and read by the right to left one, so the two must run in this
  // order.
  double ltr_left = 0;
  for (int32_t right_to_left : {0, 1}) {
    SCOPED_TRACE(right_to_left ? "right to left" : "left to right");
    // make_nav overwrites both handles, so the view of the previous pass is destroyed here, in the
    // same order as in TearDown.
    if (content) orv_xaml_destroy_element(content);
    if (nav) orv_xaml_destroy_element(nav);
    make_nav(1, 0, 0, right_to_left);
    orv_xaml_nav_set_header(nav, "Trips");
    settle();
    std::vector<Element*> texts = all_of(nav, Kind::text_block);
    auto header = std::find_if(texts.begin(), texts.end(), [](Element* t) { return t->get_string(Prop::text) == "Trips"; });
    ASSERT_NE(header, texts.end());
    const orv_ui::Point left = (*header)->transform_to_window().apply({0, 0});
    const orv_ui::Point right = (*header)->transform_to_window().apply({(*header)->actual_size().width, 0});
    if (!right_to_left) {
      ltr_left = left.x;
      EXPECT_GE(ltr_left, 40);
    } else {
      // Both edges are measured in the window, so a left edge at x going one way needs a right
      // edge at 640 - x going the other.
      EXPECT_DOUBLE_EQ(right.x, 640 - ltr_left) << "the mirror of its place left to right";
    }
  }
}

TEST_F(NavView, TheMinimalHeaderMakesRoomForTheBackButton) {
  make_nav(1);
  orv_xaml_nav_set_header(nav, "Trips");
  std::vector<Element*> texts = all_of(nav, Kind::text_block);
  // Found once and used to the end. That works because a new header text renames this block and
  // does not replace it.
  auto header = std::find_if(texts.begin(), texts.end(), [](Element* t) { return t->get_string(Prop::text) == "Trips"; });
  ASSERT_NE(header, texts.end());
  // With no back button the title is given a left margin of 40. Showing the button brings it to 0
  // and hiding it restores 40, including after the rename.
  EXPECT_DOUBLE_EQ((*header)->get_thickness(Prop::margin).left, 40);
  orv_xaml_nav_set_back(nav, 1);
  EXPECT_DOUBLE_EQ((*header)->get_thickness(Prop::margin).left, 0);
  orv_xaml_nav_set_header(nav, "Rome");  // the same text block, renamed
  EXPECT_EQ((*header)->get_string(Prop::text), "Rome");
  orv_xaml_nav_set_back(nav, 0);
  EXPECT_DOUBLE_EQ((*header)->get_thickness(Prop::margin).left, 40);
}

TEST_F(NavView, BackAndContentSizeReachTheBackend) {
  make_nav();
  // Exactly one report is expected from making the view: 640 less the pane's 240, at the full
  // height of 400.
  EXPECT_THAT(reports.sizes, ElementsAre(std::pair{400, 400}));  // beside the 240 pane
  std::vector<Element*> buttons = all_of(nav, Kind::button);
  Element* back = buttons[1];
  // The button is hidden at first, so this tap must not count. The single back press expected at
  // the end comes from the tap after it is shown.
  tap(*back);  // collapsed: nothing
  orv_xaml_nav_set_back(nav, 1);
  tap(*back);
  EXPECT_EQ(reports.backs, 1);
}

// A view sized beyond the pixel range reports its content at the range's
// end, not at whatever an out-of-range conversion gives.
TEST_F(NavView, AContentSizeBeyondThePixelRangeSaturates) {
  make_nav();
  // Each side is limited on its own: 1e300 by 400 keeps its height of 400. The last case returns
  // to a normal size and shows that the limit does not stick.
  const struct {
    double width, height;
    std::pair<int32_t, int32_t> reported;
  } cases[] = {
      {1e300, 1e300, {INT32_MAX, INT32_MAX}},
      {1e300, 400, {INT32_MAX, 400}},
      {5e9, 3e9, {INT32_MAX, INT32_MAX}},
      {640, 400, {400, 400}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    // Emptied for each case so that a missing report fails the test and an old one is not read in
    // its place.
    reports.sizes.clear();
    orv_xaml_resize(nav, c.width, c.height);
    settle();
    ASSERT_FALSE(reports.sizes.empty());
    EXPECT_EQ(reports.sizes.back(), c.reported);
  }
}

TEST_F(NavView, IconsComeFromDescriptionsThenImagesAndNeedAlphaForTheirColour) {
  make_nav();
  const char* square = "V 24 24\x1FP #FF000000 1 none 0\tM 2 2 L 22 2 L 22 22 L 2 22 Z";
  // One line per item: A has a description that parses, B has one that does not, and C has none.
  std::string leading_icons = std::string(square) + "\nnot an icon\n";
  // The lists are matched line by line. Only B has an image. A's colour, 4278190335, is 0xFF0000FF
  // and opaque, while B's, 16711680, is 0x00FF0000 with an alpha of zero.
  orv_xaml_nav_set_items(nav, "A\nB\nC", "\npin.png\n", leading_icons.c_str(), "4278190335\n16711680\n", "", "", "",
                         "");
  std::vector<Element*> paths = all_of(nav, Kind::path_icon), bitmaps = all_of(nav, Kind::bitmap_icon);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0]->get_color(Prop::foreground).to_argb(), 0xFF0000FFu);
  ASSERT_EQ(bitmaps.size(), 1u);  // B's description does not parse: its image stands in
  // The image is given by its file name alone; the view puts the package's image folder in front.
  EXPECT_EQ(bitmaps[0]->get_string(Prop::uri_source), "ms-appx:///images/pin.png");
  EXPECT_FALSE(bitmaps[0]->has_local(Prop::foreground));  // 0x00FF0000 has no alpha
}

TEST_F(NavView, EntriesOfTheOtherModeDoNothing) {
  make_nav();
  orv_xaml_doc_tabs_sync(nav, "A", "a");
  orv_xaml_doc_tabs_show(nav, 0);
  // Menu rows and document tabs share this element kind, so an empty result means that the tab
  // calls added nothing to a menu view.
  EXPECT_TRUE(all_of(nav, Kind::list_view_item).empty());
  // A second view, made as a tab strip and never placed in the window. TearDown knows only `nav`,
  // so the test destroys this one itself.
  ElementHandle* tabs = orv_xaml_nav_new(uint64_t(&reports), Reports::on_select, Reports::on_resize,
                                         Reports::on_back, nullptr, 0, 0, 1, 0, "", Reports::on_tab);
  orv_xaml_nav_set_items(tabs, "Paris", "", "", "", "", "", "", "");
  orv_xaml_nav_set_header(tabs, "Paris");
  EXPECT_TRUE(all_of(tabs, Kind::list_view_item).empty());
  orv_xaml_destroy_element(tabs);
}

TEST_F(NavView, PaneModesMatchTheGoldenImages) {
  // Set before the view is made, so all four images are drawn under the same appearance.
  orv_xaml_set_appearance(1);
  make_nav();
  const std::string square = "V 24 24\x1FP #FF000000 1 none 0\tM 3 3 L 21 3 L 21 21 L 3 21 Z";
  const std::string icons = square + "\n" + square + "\n" + square;
  // Only the second item has a colour of its own, 4292030255 or 0xFFD32F2F, and only it has a
  // header, so Yours stands between Discover and Saved.
  orv_xaml_nav_set_items(nav, "Discover\nSaved\nSettings", "", icons.c_str(), "\n4292030255\n", "", "", "",
                         "\nYours\n");
  orv_xaml_nav_set_header(nav, "Discover");
  orv_xaml_nav_set_selected(nav, 0);
  const struct {
    int32_t mode;
    const char* golden;
  } modes[] = {{0, "nav_left.png"}, {3, "nav_compact.png"}, {1, "nav_minimal.png"}, {2, "nav_top.png"}};
  // One view goes through the modes in turn, so an image also depends on what came before it. The
  // left pane goes first because the other modes turn the pane toggle off for good.
  for (const auto& m : modes) {
    orv_xaml_nav_set_pane(nav, m.mode);
    settle();
    expect_matches_golden(main, m.golden);
  }
}

TEST_F(NavView, TheSidebarToggleSwitchesTheFirstViewBetweenLeftAndMinimal) {
  EXPECT_EQ(orv_xaml_toggle_sidebar(), 0) << "no view yet";
  make_nav();
  orv_ui::NavigationView* view = navigation_view_of(nav);
  ASSERT_NE(view, nullptr);
  view->set_pane_open(true);
  EXPECT_EQ(orv_xaml_toggle_sidebar(), 1);
  EXPECT_EQ(view->pane_display_mode(), orv_ui::PaneDisplayMode::left_minimal);
  EXPECT_FALSE(view->pane_open());
  EXPECT_EQ(orv_xaml_toggle_sidebar(), 1);
  EXPECT_EQ(view->pane_display_mode(), orv_ui::PaneDisplayMode::left);
  EXPECT_EQ(view->open_pane_length(), 240);
  // Leaves `nav` null so that TearDown does not destroy the view a second time.
  orv_xaml_destroy_element(std::exchange(nav, nullptr));
  EXPECT_EQ(orv_xaml_toggle_sidebar(), 0) << "a destroyed view is dropped";
}

// The sidebar toggle opens the left pane from any other mode, and the left
// pane shows its section headers however it was reached.
TEST_F(NavView, TheSidebarToggleShowsTheSectionHeadersOfTheTopAndCompactPanesAgain) {
  make_nav();
  items_with_headers();
  for (const int32_t mode : {2, 3}) {
    orv_xaml_nav_set_pane(nav, mode);
    // Confirms that the headers really were hidden, so that finding them visible below is the
    // toggle's doing.
    ASSERT_FALSE(visible(*rows()[0])) << "mode " << mode;
    // From the top or compact pane the toggle goes to the left pane; only from the left pane does
    // it go to the minimal one.
    EXPECT_EQ(orv_xaml_toggle_sidebar(), 1);
    EXPECT_EQ(navigation_view_of(nav)->pane_display_mode(), orv_ui::PaneDisplayMode::left);
    std::vector<Element*> r = rows();
    for (std::size_t i : {0u, 2u}) EXPECT_TRUE(visible(*r[i])) << "from mode " << mode << ", header " << i;
  }
}

TEST_F(NavView, TheSidebarToggleDropsAViewOutsideAnyWindow) {
  // Made first, so it stands ahead of the other view as a candidate for the sidebar. Its context
  // of 1 is no real address, which is harmless only while its callbacks are null.
  ElementHandle* detached = keep(orv_xaml_nav_new(1, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, "", nullptr));
  make_nav();
  EXPECT_EQ(orv_xaml_toggle_sidebar(), 1);
  EXPECT_EQ(navigation_view_of(detached)->pane_display_mode(), orv_ui::PaneDisplayMode::left);
  EXPECT_EQ(navigation_view_of(nav)->pane_display_mode(), orv_ui::PaneDisplayMode::left_minimal);
  // Dropped for good: placed later, it is still not the sidebar.
  orv_xaml_remove_child(root, nav);
  // The other view has just left the window, so this one is now the only view inside it, and the
  // toggle still finds no sidebar.
  orv_xaml_add_child(root, detached);
  settle();
  EXPECT_EQ(orv_xaml_toggle_sidebar(), 0);
}

// Document tabs.

class DocTabs : public NavView {
 protected:
  // Each test of this fixture starts with `nav` as an empty tab strip with an add button, so none
  // of them needs to call make_nav.
  void SetUp() override {
    NavView::SetUp();
    make_nav(0, 1, 1);
  }
  // Gives the tabs' automation names in strip order; the tests compare these with the titles.
  std::vector<std::string> keys_and_titles() {
    std::vector<std::string> out;
    for (Element* tab : rows()) {
      out.push_back(automation_name_of(tab));
    }
    return out;
  }
};

TEST_F(DocTabs, SyncBringsTheTabsInLineAndIsIdempotent) {
  // Titles and keys are parallel lists separated by 0x1F. The literals are split because a hex
  // escape takes in every hex digit that follows: "\x1FC" would be one escape, not a separator and
  // a C. Rome needs no split, as R is no hex digit.
  orv_xaml_doc_tabs_sync(nav, "B\x1F" "C", "b\x1F" "c");
  Element* b = rows()[0];
  // Selects B, which the next sync moves from index 0 to 1 as A goes in before it and C goes away.
  // The test ends by checking that no sync reported a selection.
  orv_xaml_nav_set_selected(nav, 0);
  orv_xaml_doc_tabs_sync(nav, "A\x1F" "B", "a\x1F" "b");
  EXPECT_THAT(keys_and_titles(), ElementsAre("A", "B"));
  EXPECT_EQ(rows()[1], b);  // kept, not recreated
  std::vector<Element*> before = rows();
  orv_xaml_doc_tabs_sync(nav, "A\x1F" "B", "a\x1F" "b");
  EXPECT_EQ(rows(), before);
  // Extra entries of the longer list are ignored; an empty text empties the strip.
  orv_xaml_doc_tabs_sync(nav, "A\x1F" "B\x1F" "C", "a\x1F" "b");
  EXPECT_EQ(rows().size(), 2u);
  orv_xaml_doc_tabs_sync(nav, "", "");
  EXPECT_TRUE(rows().empty());
  EXPECT_TRUE(reports.selected.empty());
}

TEST_F(DocTabs, TheUserSelectsAndClosesTabs) {
  orv_xaml_doc_tabs_sync(nav, "Paris\x1FRome", "p\x1Fr");
  tap(*rows()[1]);
  std::vector<Element*> buttons = all_of(nav, Kind::button);  // close, close, add
  ASSERT_EQ(buttons.size(), 3u);
  tap(*buttons[0]);
  tap(*buttons[2]);
  EXPECT_THAT(reports.selected, ElementsAre(1));
  // A close arrives as kind 1 with the tab's index and key, an add as kind 0 with an empty key.
  // Neither counts as a selection, so the tap on Rome stays the only one.
  EXPECT_THAT(reports.tabs, ElementsAre("1 0 p", "0 0 "));
  EXPECT_EQ(rows().size(), 2u);  // closing leaves the tab to the next sync
}

TEST_F(DocTabs, ADragReportsOnlyItsEnd) {
  orv_xaml_doc_tabs_sync(nav, "A\x1F" "B\x1F" "C", "a\x1F" "b\x1F" "c");
  std::vector<Element*> before = rows();
  orv_ui::TabView* strip = tab_strip_of(nav);
  ASSERT_NE(strip, nullptr);
  orv_xaml_nav_set_selected(nav, 2);
  strip->begin_drag(0);
  // The selection, of which nobody hears during the drag, stays with its tab.
  EXPECT_EQ(strip->selected_index(), 2);
  // A moves from 0 to 2 and the order becomes B, C, A. The report carries the new index and A's
  // key, and C, still selected, is now at index 1.
  strip->complete_drag(2);
  EXPECT_TRUE(reports.selected.empty());
  EXPECT_THAT(reports.tabs, ElementsAre("2 2 a"));
  EXPECT_EQ(rows()[2], before[0]);
  EXPECT_EQ(strip->selected_index(), 1);
}

TEST_F(DocTabs, APointerDragOntoAnotherTabMovesItAndReportsOnce) {
  orv_xaml_doc_tabs_sync(nav, "A\x1F" "B\x1F" "C", "a\x1F" "b\x1F" "c");
  settle();
  std::vector<Element*> before = rows();
  auto centre = [](const Element& e) {
    return e.transform_to_window().apply({e.actual_size().width / 2 - 20, e.actual_size().height / 2});
  };
  using orv_ui::test_control::inject_pointer;
  // Moves in steps, first 10 away from the start and then to just short of the target, so the
  // strip sees the pointer travel before it is released.
  auto drag = [&](orv_ui::Point from, orv_ui::Point to) {
    inject_pointer(window(), orv_ui::PointerPhase::down, from);
    inject_pointer(window(), orv_ui::PointerPhase::move, {from.x + 10, from.y});
    inject_pointer(window(), orv_ui::PointerPhase::move, {to.x - 4, to.y});
    inject_pointer(window(), orv_ui::PointerPhase::move, to);
    inject_pointer(window(), orv_ui::PointerPhase::up, to);
    settle();
  };
  drag(centre(*before[0]), centre(*before[2]));
  EXPECT_TRUE(reports.selected.empty());
  EXPECT_THAT(reports.tabs, ElementsAre("2 2 a"));
  EXPECT_EQ(rows()[2], before[0]);
  // Dropped off the strip, the drag still ends once, with the tab in place.
  drag(centre(*rows()[0]), {320, 300});
  // The strip now reads B, C, A, so the second drag takes B. It is released well below the strip,
  // and B is reported at its old index, 0.
  EXPECT_THAT(reports.tabs, ElementsAre("2 2 a", "2 0 b"));
  EXPECT_EQ(rows()[0], before[1]);
  EXPECT_FALSE(tab_strip_of(nav)->dragging());
}

TEST_F(DocTabs, TheAddButtonIsLabelledAndTheStripCanHide) {
  std::vector<Element*> buttons = all_of(nav, Kind::button);
  // With no tabs there are no close buttons, so the only button is the one that adds.
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(automation_name_of(buttons[0]), "New trip");
  EXPECT_STREQ(tooltip_of(buttons[0]), "New trip");
  orv_xaml_doc_tabs_show(nav, 0);
  settle();
  // The button is hidden through an ancestor when the strip goes, which is why shown is used here.
  EXPECT_FALSE(shown(*buttons[0]));
  EXPECT_EQ(reports.sizes.back(), (std::pair{640, 400}));
  orv_xaml_doc_tabs_show(nav, 1);
  settle();
  // The strip takes 48 of the 400 in height; hidden, it gives all of that back to the content.
  EXPECT_EQ(reports.sizes.back(), (std::pair{640, 352}));
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
