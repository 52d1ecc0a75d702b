// The composed navigation view and tab strip: pane widths per display mode,
// taps on an item's text and on a control inside it, a tab drag whose tab
// leaves the strip before it ends, and the platform's own words in the
// language its parts inherit.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calendar.hpp"
#include "orv/ui/automation.hpp"

#include "orv/ui/bitmap.hpp"
#include "orv/ui/brush.hpp"
#include "orv/ui/command_bar.hpp"
#include "orv/ui/hit_test.hpp"
#include "orv/ui/navigation_view.hpp"
#include "orv/ui/tab_view.hpp"
#include "orv/ui/tree_view.hpp"
#include "ui_fixture.hpp"

namespace orv_ui {
namespace {

using testing_support::text_block;
using testing_support::UiFixture;

// The midpoint is taken in the element's own coordinates and mapped to the window's, the form
// click_at and inject_pointer take. It rests on actual_size, so the window must have settled after
// the last change or the point is out of date.
Point centre_of(const Element& e) {
  return e.transform_to_window().apply({e.actual_size().width / 2, e.actual_size().height / 2});
}

// A 600 by 300 window filled by a navigation view of the same size, holding one item, "Paris". The
// tests count on these figures: a pane on the right starts at 600 minus its width, and the view's
// bottom edge is at 300.
struct NavScene {
  NavScene() {
    view->root().set(Prop::width, 600.0);
    view->root().set(Prop::height, 300.0);
    // EXPECT rather than ASSERT, because the fatal assertions of GoogleTest return from their
    // function and cannot be used in a constructor. The item becomes entries()[0], and its row's
    // child holds the icon first and the title second.
    EXPECT_TRUE(view->add_item(text_block("Paris"), Element::make(Kind::path_icon)));
    ui.window->set_content(Ref<Element>(&view->root()));
    ui.settle();
  }
  // Settles first, so a test may change the mode or the open state and ask for the width straight
  // away. A pane that is not loaded and one that is hidden both count as 0, whatever size they
  // would report.
  double pane_width() {
    ui.settle();
    return view->pane().is_loaded() && view->pane().get_enum<Visibility>(Prop::visibility) == Visibility::visible
               ? view->pane().actual_size().width
               : 0;
  }
  UiFixture ui{{600, 300}};
  std::shared_ptr<NavigationView> view = NavigationView::create();
};

TEST(NavigationViewPane, EachDisplayModeGivesThePaneItsWidth) {
  NavScene scene;
  // An empty open leaves the pane as the mode change made it. All the cases run on one view in
  // turn, so the order matters: the third opens the compact pane, and the fourth still expects 0,
  // which means that changing to left_minimal has to put the open pane away by itself. In the top
  // mode the pane spans the whole 600.
  const struct {
    PaneDisplayMode mode;
    std::optional<bool> open;
    double width;
  } cases[] = {
      {PaneDisplayMode::left, std::nullopt, NavigationView::kDefaultOpenPaneLength},
      {PaneDisplayMode::left_compact, std::nullopt, NavigationView::kCompactPaneLength},
      {PaneDisplayMode::left_compact, true, NavigationView::kDefaultOpenPaneLength},
      {PaneDisplayMode::left_minimal, std::nullopt, 0},
      {PaneDisplayMode::left_minimal, true, NavigationView::kDefaultOpenPaneLength},
      {PaneDisplayMode::top, std::nullopt, 600},
  };
  for (const auto& c : cases) {
    scene.view->set_pane_display_mode(c.mode);
    // Opening comes after the mode is set, since a mode change decides the open state anew and
    // would undo an opening made before it.
    if (c.open) scene.view->set_pane_open(*c.open);
    EXPECT_DOUBLE_EQ(scene.pane_width(), c.width) << int(c.mode) << " open " << c.open.value_or(false);
  }
}

TEST(NavigationViewPane, TheItemTextSelectsAndBackIsReportedOnlyWhenEnabled) {
  NavScene scene;
  std::vector<Element*> selected;
  int backs = 0;
  scene.view->on_selection_changed = [&](Element* row) { selected.push_back(row); };
  scene.view->on_back_requested = [&] { ++backs; };
  const Element& row = *scene.view->entries()[0].element;
  // The tap lands on the text block inside the row, not on the row itself, yet the handler has to
  // be given the row. This covers the way a tap travels from a nested part up to its item.
  test_control::click_at(*scene.ui.window, centre_of(*row.child()->children()[1]));  // on the title
  scene.ui.settle();
  // The cast only makes the pointer types match for the comparison; nothing is changed through it.
  // Comparing the whole vector also proves that one tap reports one selection.
  EXPECT_EQ(selected, (std::vector<Element*>{const_cast<Element*>(&row)}));
  // This first request comes before back is enabled and has to pass unreported. Only the one after
  // set_back_enabled counts, hence 1 and not 2.
  scene.view->request_back();
  scene.view->set_back_enabled(true);
  scene.view->request_back();
  EXPECT_EQ(backs, 1);
}

// Right to left, the pane is on the right and each item's icon leads its
// title on the right, as far from the pane's edge as it is left to right.
TEST(NavigationViewPane, RightToLeftThePaneAndItsItemsAreMirrored) {
  for (FlowDirection direction : {FlowDirection::left_to_right, FlowDirection::right_to_left}) {
    const bool rtl = direction == FlowDirection::right_to_left;
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    // A new scene for each direction, so the second run starts from a fresh layout and not from
    // one that was turned round.
    NavScene scene;
    scene.view->set_flow_direction(direction);
    scene.ui.settle();
    // An element's origin maps to its left edge in both directions; it does not move to the right
    // edge when the layout is mirrored. That is why right to left the expected x is 600 minus the
    // pane's width, not 600.
    const Point origin = scene.view->pane().transform_to_window().apply({0, 0});
    // Only the horizontal edges are used below, so the height is left at 0.
    const Rect pane{origin.x, origin.y, scene.view->pane().actual_size().width, 0};
    EXPECT_EQ(pane.x, rtl ? 600 - NavigationView::kDefaultOpenPaneLength : 0);
    const Element& grid = *scene.view->entries()[0].element->child();
    const Point icon = centre_of(*grid.children()[0]), title = centre_of(*grid.children()[1]);
    EXPECT_EQ(icon.x < title.x, !rtl) << "the icon leads";
    // The distance is taken from the edge where reading starts: the pane's right edge right to
    // left, its left edge otherwise. The same 24 must come out both ways.
    const double from_edge = rtl ? pane.right() - icon.x : icon.x - pane.x;
    EXPECT_EQ(from_edge, 16 + 8) << "the entry's leading padding, then half the icon";
  }
}

// Right to left, a text header keeps the same gap from the pane as left to
// right, on the pane's side; it does not touch the pane.
TEST(NavigationViewPane, RightToLeftTheHeaderTextKeepsItsGapFromThePane) {
  for (FlowDirection direction : {FlowDirection::left_to_right, FlowDirection::right_to_left}) {
    const bool rtl = direction == FlowDirection::right_to_left;
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    NavScene scene;
    scene.view->set_back_visible(false);
    scene.view->set_header_text("Tokyo");
    scene.view->set_flow_direction(direction);
    scene.ui.settle();
    // A depth-first search for the text block showing "Tokyo"; the scene's one item is "Paris", so
    // the header is the match. A lambda cannot call itself by name, so it is passed to itself as
    // self, and the stated return type lets it return both &e and nullptr.
    const auto find = [](const auto& self, const Element& e) -> const Element* {
      if (e.kind() == Kind::text_block && e.get_string(Prop::text) == "Tokyo") return &e;
      for (const auto& child : e.children())
        if (const Element* found = self(self, *child)) return found;
      return nullptr;
    };
    const Element* title = find(find, scene.view->root());
    ASSERT_TRUE(title);
    const double left = title->transform_to_window().apply({0, 0}).x, right = left + title->actual_size().width;
    const double pane_left = scene.view->pane().transform_to_window().apply({0, 0}).x;
    // The gap runs from the pane's inner edge to the nearer edge of the title. For example, with a
    // pane from 0 to 200 the title must start at 212; mirrored, the pane starts at 400 and the
    // title must end at 388. A result of 0 would mean the two touch.
    const double gap = rtl ? pane_left - right : left - (pane_left + scene.view->pane().actual_size().width);
    EXPECT_EQ(gap, 12);
  }
}

// Back points to where reading starts: right to left, the back button's
// picture is the left-to-right one mirrored, not the same arrow moved over.
TEST(NavigationViewPane, RightToLeftTheBackArrowPointsToTheReadingStart) {
  // Filled in loop order, so the left-to-right picture is at 0 and the right-to-left one at 1. The
  // pictures are cut out of window snapshots and outlive the scenes they came from.
  std::vector<Bitmap> pictures;
  for (FlowDirection direction : {FlowDirection::left_to_right, FlowDirection::right_to_left}) {
    NavScene scene;
    scene.view->set_back_enabled(true);
    scene.view->set_flow_direction(direction);
    scene.ui.settle();
    const Element& back = scene.view->back_button();
    const Point at = back.transform_to_window().apply({0, 0});
    const Bitmap window = scene.ui.window->snapshot();
    const int w = int(back.actual_size().width), h = int(back.actual_size().height);
    // Stops here if the button has no width, since an empty picture would leave nothing to
    // compare.
    ASSERT_GT(w, 0);
    Bitmap picture = Bitmap::blank(w, h);
    // Copies the button's rectangle out of the snapshot one pixel, or 4 bytes, at a time. The
    // target offset goes by the picture's stride, so it stays right even if rows are longer than
    // width times 4.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        std::copy_n(window.pixel(int(at.x) + x, int(at.y) + y), 4, picture.pixels.data() + y * picture.stride + x * 4);
    pictures.push_back(std::move(picture));
  }
  const Bitmap &ltr = pictures[0], &rtl = pictures[1];
  // The loops below index both pictures with one x and read the mirrored column of the first.
  // Equal widths keep both reads in range and the columns paired: in a picture 40 wide, column 0
  // is compared with column 39.
  ASSERT_EQ(ltr.width, rtl.width);
  // How far each picture is from the other mirrored, and from the other as it is.
  int mirrored = 0, same = 0, ink = 0;
  for (int y = 0; y < ltr.height; ++y)
    for (int x = 0; x < ltr.width; ++x) {
      const int d = testing_support::darkness(rtl, x, y);
      ink += d;
      mirrored += std::abs(d - testing_support::darkness(ltr, ltr.width - 1 - x, y));
      same += std::abs(d - testing_support::darkness(ltr, x, y));
    }
  // Two blank pictures would leave all the sums at 0 and fail the next check as if the arrow
  // pointed the wrong way, so the lack of any drawing is caught here first.
  ASSERT_GT(ink, 0) << "the arrow is drawn";
  // The mirrored pictures need not match exactly, only be over four times closer than the
  // unmirrored ones: if same is 400, mirrored may be 99 at most. An arrow merely moved over would
  // make same about 0 and fail.
  EXPECT_LT(mirrored, same / 4) << "right to left the arrow is mirrored";
}

TEST(NavigationViewPane, TheKeyboardReachesNamedButtonsAndRowsAndEnterSelects) {
  NavScene scene;
  ASSERT_TRUE(scene.view->add_item(text_block("Tokyo"), Element::make(Kind::path_icon)));
  std::vector<Element*> selected;
  scene.view->on_selection_changed = [&](Element* row) { selected.push_back(row); };
  scene.ui.settle();
  // Sends the press and the release as a pair and settles, so the focus and the names read
  // afterwards are those that result from the key.
  auto press = [&](std::uint32_t key) {
    test_control::inject_key(*scene.ui.window, key, true);
    test_control::inject_key(*scene.ui.window, key, false);
    scene.ui.settle();
  };
  auto focused_name = [&] { return automation_peer(*scene.ui.window->focused()).name; };
  EXPECT_EQ(focused_name(), "Close Navigation") << "the first stop of a window just shown";
  press(kKeyTab);
  EXPECT_EQ(focused_name(), "Paris") << "a row is named by its label";
  press(kKeyDown);
  EXPECT_EQ(focused_name(), "Tokyo");
  press(kKeyEnter);
  // The vector holds Tokyo alone, so neither tabbing to Paris nor moving down to Tokyo selected
  // anything; only Enter did.
  EXPECT_EQ(selected, (std::vector<Element*>{scene.view->entries()[1].element.get()}));
  EXPECT_EQ(automation_peer(scene.view->back_button()).name, "Back");
  // Closing the pane changes the toggle's name, so the next check shows both that the focus went
  // back to the toggle and that the toggle now offers to open. The final Tab has to return to
  // Tokyo, not to Paris, the first row.
  scene.view->set_pane_open(false);
  press(kKeyTab);
  EXPECT_EQ(focused_name(), "Open Navigation") << "the list is one stop: Tab wraps";
  press(kKeyTab);
  EXPECT_EQ(focused_name(), "Tokyo") << "and comes back to the selected row";
}

// The element under `e` that assistive technology reads as `name`.
const Element* find_named(const Element& e, const std::string& name) {
  // An element is tested before its children, so the outermost match on the first branch that has
  // one is returned. With no match the result is null, which callers must check before using it.
  if (automation_peer(e).name == name) return &e;
  for (const auto& child : e.children())
    if (const Element* found = find_named(*child, name)) return found;
  return nullptr;
}

// In the left mode the toggle closes the pane to its strip of icons and
// opens it again, by mouse and keyboard alike, either way round; the rows
// keep their labels' names, and their boxes (what a tap and the focus ring
// follow) are the strip's.
TEST(NavigationViewPane, TheToggleClosesTheLeftPaneToItsIconsAndOpensIt) {
  for (const bool keyboard : {false, true})
    for (FlowDirection direction : {FlowDirection::left_to_right, FlowDirection::right_to_left}) {
      const bool rtl = direction == FlowDirection::right_to_left;
      SCOPED_TRACE(std::string(keyboard ? "keyboard, " : "mouse, ") + (rtl ? "right to left" : "left to right"));
      NavScene scene;
      ASSERT_TRUE(scene.view->add_item(text_block("Tokyo"), Element::make(Kind::path_icon)));
      std::vector<Element*> selected;
      scene.view->on_selection_changed = [&](Element* row) { selected.push_back(row); };
      scene.view->set_flow_direction(direction);
      scene.ui.settle();
      // The name is the action the toggle offers at that moment, so looking it up checks the state
      // before the press. A failed ASSERT in here leaves only this lambda, and the test goes on
      // with the checks after it.
      auto press_toggle = [&](const char* name) {
        const Element* toggle = find_named(scene.view->root(), name);
        ASSERT_TRUE(toggle) << name;
        if (keyboard) {
          ASSERT_TRUE(scene.ui.window->focused());
          // The keyboard run never moves the focus itself: it relies on the toggle being the
          // window's first stop. The check is made again after the tap on Tokyo further down, so
          // that tap has to leave the focus on the toggle.
          ASSERT_EQ(automation_peer(*scene.ui.window->focused()).name, name);
          test_control::inject_key(*scene.ui.window, kKeySpace, true);
          test_control::inject_key(*scene.ui.window, kKeySpace, false);
        } else {
          test_control::click_at(*scene.ui.window, centre_of(*toggle));
        }
        scene.ui.settle();
      };
      // Checks everything that must change together when the pane does: its width and side, the
      // content taking the rest of the 600, the toggle's new name, and both rows. A pane 100 wide,
      // for example, must leave 500 for the content and, right to left, start at 500.
      auto expect_pane = [&](double width, const char* toggle_name) {
        EXPECT_DOUBLE_EQ(scene.pane_width(), width);
        EXPECT_EQ(scene.view->pane().transform_to_window().apply({0, 0}).x, rtl ? 600 - width : 0);
        EXPECT_DOUBLE_EQ(scene.view->root().children()[1]->actual_size().width, 600 - width) << "the content";
        EXPECT_TRUE(find_named(scene.view->root(), toggle_name));
        for (std::size_t i = 0; i < 2; ++i) {
          const Element& row = *scene.view->entries()[i].element;
          const AutomationPeer peer = automation_peer(row);
          EXPECT_EQ(peer.name, i == 0 ? "Paris" : "Tokyo");
          // The bounds may be absent, so this guards the reads below. The rows are measured
          // through the automation peer and not through the element, which tests the box that
          // assistive technology is told of.
          ASSERT_TRUE(peer.bounds);
          EXPECT_DOUBLE_EQ(peer.bounds->width, width);
          EXPECT_EQ(peer.bounds->x, rtl ? 600 - width : 0);
        }
      };
      press_toggle("Close Navigation");
      EXPECT_FALSE(scene.view->pane_open());
      expect_pane(NavigationView::kCompactPaneLength, "Open Navigation");
      const Element& tokyo = *scene.view->entries()[1].element;
      // The tap is made while the pane is closed, where the row is no wider than the strip. It
      // must still select the row, and the pane must open again afterwards.
      test_control::click_at(*scene.ui.window, centre_of(tokyo));
      scene.ui.settle();
      EXPECT_EQ(selected, (std::vector<Element*>{const_cast<Element*>(&tokyo)})) << "a tap on the strip";
      press_toggle("Open Navigation");
      EXPECT_TRUE(scene.view->pane_open());
      expect_pane(NavigationView::kDefaultOpenPaneLength, "Close Navigation");
    }
}

// The platform's own words follow the language its parts inherit; an
// application's name for a part still wins.
TEST(BuiltinTexts, FollowTheInheritedLanguageWithEnglishForTheRest) {
  struct Case {
    const char* language;
    const char* close, *open, *back, *no_date;
  };
  // The tags cover the ways a language can be written: with a region (de-AT), in capitals (FR),
  // with a number for the region (es-419) and with underscores (zh_Hans_CN). Korean has no texts
  // here and gets the English ones. So does "deu", which shows that the first part of the tag has
  // to match whole and not just begin with "de".
  const Case cases[] = {
      {"", "Close Navigation", "Open Navigation", "Back", "select a date"},
      {"de-AT", "Navigation schließen", "Navigation öffnen", "Zurück", "Datum auswählen"},
      {"FR", "Fermer la navigation", "Ouvrir la navigation", "Retour", "sélectionner une date"},
      {"es-419", "Cerrar navegación", "Abrir navegación", "Atrás", "seleccionar una fecha"},
      {"ja", "ナビゲーションを閉じる", "ナビゲーションを開く", "戻る", "日付の選択"},
      {"zh_Hans_CN", "关闭导航", "打开导航", "返回", "选择日期"},
      {"ar", "إغلاق التنقل", "فتح التنقل", "رجوع", "تحديد تاريخ"},
      {"ko", "Close Navigation", "Open Navigation", "Back", "select a date"},
      {"deu", "Close Navigation", "Open Navigation", "Back", "select a date"},
  };
  NavScene scene;
  Ref<Element> picker = Element::make(Kind::calendar_date_picker);
  ASSERT_TRUE(scene.view->set_content(picker));
  scene.ui.settle();
  // The toggle is taken from the window's first focus, because its name, the usual way to find it,
  // changes with every case and with the open state.
  Element& toggle = *scene.ui.window->focused();
  for (const Case& k : cases) {
    // The language is set on the window's content, above all the parts checked, and nothing
    // settles before the names are read. The words must therefore be looked up when asked for, not
    // stored when the parts were made.
    scene.ui.window->content()->set(Prop::language, std::string(k.language));
    scene.view->set_pane_open(true);
    EXPECT_EQ(automation_peer(toggle).name, k.close) << k.language;
    scene.view->set_pane_open(false);
    EXPECT_EQ(automation_peer(toggle).name, k.open) << k.language;
    EXPECT_EQ(automation_peer(scene.view->back_button()).name, k.back) << k.language;
    // No date was ever chosen, so the picker's text is its prompt.
    EXPECT_EQ(picker_text(*picker), k.no_date) << k.language;
  }
  // The language is still "deu" here, which gives "Back", so "Home" can come only from the name
  // set on the button.
  scene.view->back_button().set(Prop::automation_name, std::string("Home"));
  EXPECT_EQ(automation_peer(scene.view->back_button()).name, "Home");
}

// The buttons the platform makes of a glyph alone are named as their
// action, in the inherited language; a tree row's expander by what a click
// on it does.
TEST(BuiltinTexts, NameTheGlyphOnlyButtonsOfTabsCommandBarsAndTrees) {
  struct Case {
    const char* language;
    const char* add, *close, *more, *expand, *collapse;
  };
  // As above, regions fall back to their language: fr-CA and ar-EG use the French and Arabic
  // words. zh-Hant expects simplified characters, so the script part of the tag does not choose
  // between wordings.
  const Case cases[] = {
      {"", "Add Tab", "Close Tab", "See More", "Expand", "Collapse"},
      {"fr-CA", "Ajouter un onglet", "Fermer l’onglet", "Voir plus", "Développer", "Réduire"},
      {"es", "Agregar pestaña", "Cerrar pestaña", "Ver más", "Expandir", "Contraer"},
      {"de", "Registerkarte hinzufügen", "Registerkarte schließen", "Mehr anzeigen", "Erweitern", "Reduzieren"},
      {"ja", "タブを追加", "タブを閉じる", "もっと見る", "展開", "折りたたむ"},
      {"zh-Hant", "添加标签页", "关闭标签页", "查看更多", "展开", "折叠"},
      {"ar-EG", "إضافة علامة تبويب", "إغلاق علامة التبويب", "رؤية المزيد", "توسيع", "طي"},
      {"ko", "Add Tab", "Close Tab", "See More", "Expand", "Collapse"},
  };
  // There is no window in this test. The parts only share a parent, which shows that the language
  // is inherited through the tree of elements alone, with no layout needed.
  Ref<Element> root = Element::make(Kind::stack_panel);
  std::shared_ptr<TabView> strip = TabView::create();
  Element& tab = strip->insert_tab(0, "a", "Paris");
  Element& close = *tab.child()->children()[1];
  std::shared_ptr<CommandBar> bar = CommandBar::make();
  std::shared_ptr<TreeView> tree = TreeView::create();
  auto node = std::make_shared<TreeViewNode>();
  // The node is given no child nodes, only this flag, and its row must still have an expander that
  // offers both actions.
  node->has_unrealized_children = true;
  tree->append(tree->root_node(), node);
  for (Element* part : {&strip->root(), &bar->element(), &tree->root()}) ASSERT_TRUE(root->append_child(Ref<Element>(part)));
  // Fetched again on every call, so the test does not depend on the row outliving set_expanded.
  // The close button above is kept by reference instead, as the tabs do not change.
  auto expander = [&]() -> Element& { return *tree->container_from_node(*node)->child()->children()[0]; };
  for (const Case& k : cases) {
    root->set(Prop::language, std::string(k.language));
    EXPECT_EQ(automation_peer(strip->add_button()).name, k.add) << k.language;
    EXPECT_EQ(automation_peer(close).name, k.close) << k.language;
    EXPECT_EQ(automation_peer(bar->more_button()).name, k.more) << k.language;
    // Every case ends with the node expanded, so it has to be collapsed first for the expander to
    // offer "Expand".
    tree->set_expanded(*node, false);
    EXPECT_EQ(automation_peer(expander()).name, k.expand) << k.language;
    tree->set_expanded(*node, true);
    EXPECT_EQ(automation_peer(expander()).name, k.collapse) << k.language;
  }
  bar->more_button().set(Prop::automation_name, std::string("Other tools"));
  EXPECT_EQ(automation_peer(bar->more_button()).name, "Other tools");
}

// Down the side, the pane header sits after the toggle in its row, and the
// menu starts below the taller of the two.
TEST(NavigationViewPane, ThePaneHeaderSharesTheTogglesRow) {
  for (const double height : {30.0, 60.0}) {
    SCOPED_TRACE(height);
    NavScene scene;
    Ref<Element> header = Element::make(Kind::border);
    header->set(Prop::height, height);
    ASSERT_TRUE(scene.view->set_pane_header(header));
    scene.ui.settle();
    const Element& toggle = *scene.view->pane().child()->children()[0];
    const auto origin = [](const Element& e) { return e.transform_to_window().apply({0, 0}); };
    const Point pane = origin(scene.view->pane()), at = origin(*header), toggle_at = origin(toggle);
    EXPECT_EQ(at.y, pane.y);
    EXPECT_EQ(toggle_at.y - pane.y, 4) << "the toggle stays at the top, inside its margin";
    EXPECT_GE(at.x, toggle_at.x + toggle.actual_size().width);
    // The toggle has a margin of 4 above and below. With a toggle 36 high the row would be 4 + 36
    // + 4 = 44: a header of 30 leaves the menu at 44, and one of 60 pushes it down to 60.
    const double toggle_row = toggle_at.y - pane.y + toggle.actual_size().height + 4;  // its bottom margin
    EXPECT_EQ(origin(*scene.view->entries()[0].element).y - pane.y, std::max(toggle_row, height));
  }
}

// Tab takes the pane's parts in the order they show: down the side the
// custom content above the menu, across the top after it.
TEST(NavigationViewPane, TabTakesThePanesPartsInTheOrderTheyShow) {
  NavScene scene;
  const auto button = [](const char* name) {
    Ref<Element> b = Element::make(Kind::button);
    b->set(Prop::automation_name, std::string(name));
    b->set(Prop::is_tab_stop, true);
    return b;
  };
  Ref<Element> header = button("Header"), custom = button("Custom");
  ASSERT_TRUE(scene.view->set_pane_header(header));
  ASSERT_TRUE(scene.view->set_pane_custom_content(custom));
  // The left mode comes twice on purpose: the last case shows that going back from the top mode
  // restores the order down the side, and that the order is not fixed by the first layout.
  const struct {
    PaneDisplayMode mode;
    std::vector<std::string> after_header;
  } cases[] = {
      {PaneDisplayMode::left, {"Custom", "Paris"}},
      {PaneDisplayMode::top, {"Paris", "Custom"}},
      {PaneDisplayMode::left, {"Custom", "Paris"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.mode));
    scene.view->set_pane_display_mode(c.mode);
    scene.ui.settle();
    // Starting from the header keeps the stops before it, such as the toggle, out of the count.
    // Tab is then pressed once for each expected name.
    ASSERT_TRUE(scene.ui.window->focus(*header, FocusState::keyboard));
    std::vector<std::string> reached;
    for (std::size_t i = 0; i < c.after_header.size(); ++i) {
      test_control::inject_key(*scene.ui.window, kKeyTab, true);
      test_control::inject_key(*scene.ui.window, kKeyTab, false);
      scene.ui.settle();
      reached.push_back(automation_peer(*scene.ui.window->focused()).name);
    }
    EXPECT_EQ(reached, c.after_header);
  }
}

// Closed, the compact pane is its strip of icons: a pane header wider than
// the strip is cut off at its edge, neither drawn over the content beside
// it nor taking the pointer there.
TEST(NavigationViewPane, TheCompactStripCutsOffAWiderPaneHeader) {
  NavScene scene;
  scene.view->set_pane_display_mode(PaneDisplayMode::left_compact);
  // With the toggle shown, the header starts at or past the toggle's right edge. Hiding it lets
  // the header start within the strip, where the point at x 20 can test it.
  scene.view->set_pane_toggle_visible(false);
  Ref<Element> header = Element::make(Kind::border);
  // At 240 by 60 the header would cover both test points, x 20 and x 100 at y 30, if it were not
  // cut off. The second point therefore tells clipping from a header that is merely too small.
  header->set(Prop::width, 240.0);
  header->set(Prop::height, 60.0);
  header->set(Prop::background, solid(Color::rgb(255, 0, 0)));
  ASSERT_TRUE(scene.view->set_pane_header(header));
  scene.ui.settle();
  ASSERT_EQ(scene.pane_width(), NavigationView::kCompactPaneLength);
  // Matches pure red exactly, the header's own background, and leaves the alpha byte out of the
  // comparison.
  const auto red = [](const Bitmap& shot, int x, int y) {
    const std::uint8_t* p = shot.pixel(x, y);  // B, G, R, A
    return p[0] == 0 && p[1] == 0 && p[2] == 255;
  };
  const Bitmap shot = scene.ui.window->snapshot();
  EXPECT_TRUE(red(shot, 20, 30)) << "inside the strip";
  EXPECT_FALSE(red(shot, 100, 30)) << "beside the strip";
  EXPECT_EQ(hit_test(*scene.ui.window, {20, 30}), header.get());
  // Drawing and hit testing are checked apart, because a header clipped only when drawn would
  // still catch taps meant for the content.
  EXPECT_NE(hit_test(*scene.ui.window, {100, 30}), header.get());
  // Opened, the pane is as wide as the header again.
  scene.view->set_pane_open(true);
  scene.ui.settle();
  EXPECT_TRUE(red(scene.ui.window->snapshot(), 100, 30));
}

TEST(NavigationViewPane, AMenuLongerThanThePaneScrollsToItsLastItem) {
  NavScene scene;
  // With "Paris" this makes twelve rows, more than fit in a height of 300, which the first check
  // below confirms before anything scrolls.
  for (int i = 0; i < 11; ++i) EXPECT_TRUE(scene.view->add_item(text_block("City " + std::to_string(i)), nullptr));
  scene.ui.settle();
  Element& last = *scene.view->entries().back().element;
  // Worked out afresh at each call, since scrolling moves the row in the window while the element
  // stays the same.
  const auto bottom_of_last = [&] { return last.transform_to_window().apply({0, last.actual_size().height}).y; };
  EXPECT_GT(bottom_of_last(), 300) << "the last item starts out of sight";
  test_control::inject_wheel(*scene.ui.window, {100, 150}, -1200, false);
  scene.ui.settle();
  EXPECT_LE(bottom_of_last(), 300) << "the wheel over the menu brings it into sight";
  std::vector<Element*> selected;
  scene.view->on_selection_changed = [&](Element* row) { selected.push_back(row); };
  // The centre is taken after the scroll, so the tap also shows that hit testing follows the rows
  // to where they are now drawn.
  test_control::click_at(*scene.ui.window, centre_of(last));
  scene.ui.settle();
  EXPECT_EQ(selected, (std::vector<Element*>{&last}));
}

// Right to left, tabs run from the right, each with its title at its right
// and its close button at its left, as far from the edges as left to right.
TEST(TabStrip, RightToLeftTabsAreMirrored) {
  for (FlowDirection direction : {FlowDirection::left_to_right, FlowDirection::right_to_left}) {
    const bool rtl = direction == FlowDirection::right_to_left;
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    UiFixture ui{{600, 100}};
    std::shared_ptr<TabView> strip = TabView::create();
    strip->root().set(Prop::flow_direction, enum_value(direction));
    ui.window->set_content(Ref<Element>(&strip->root()));
    strip->insert_tab(0, "a", "A");
    strip->insert_tab(1, "b", "B");
    ui.settle();
    const Element& first = *strip->tabs()[0].element;
    const Element& title = *first.child()->children()[0];
    const Element& close = *first.child()->children()[1];
    auto left_of = [](const Element& e) { return e.transform_to_window().apply({0, 0}).x; };
    auto right_of = [&](const Element& e) { return left_of(e) + e.actual_size().width; };
    // One comparison serves both directions: left to right the first tab must be further left than
    // the second, right to left it must not.
    EXPECT_EQ(left_of(first) < left_of(*strip->tabs()[1].element), !rtl) << "the first tab leads";
    EXPECT_EQ(left_of(close) < left_of(title), rtl) << "the close button trails";
    // Measured at the tab's trailing edge, which is its left edge right to left and its right edge
    // otherwise. The same 4 on both sides shows that the padding is mirrored too, not just the
    // order.
    const double close_gap = rtl ? left_of(close) - left_of(first) : right_of(first) - right_of(close);
    EXPECT_EQ(close_gap, 4);
  }
}

// Along the strip the arrows move the focus the way the tabs read, stopping
// at either end; Enter selects the focused tab.
TEST(TabStrip, TheArrowsMoveAlongTheTabsInTheirReadingDirection) {
  for (FlowDirection direction : {FlowDirection::left_to_right, FlowDirection::right_to_left}) {
    const bool rtl = direction == FlowDirection::right_to_left;
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    UiFixture ui{{600, 100}};
    std::shared_ptr<TabView> strip = TabView::create();
    strip->root().set(Prop::flow_direction, enum_value(direction));
    ui.window->set_content(Ref<Element>(&strip->root()));
    for (const char* tag : {"a", "b", "c"}) strip->insert_tab(strip->tabs().size(), tag, tag);
    std::vector<std::int64_t> selections;
    strip->on_selection_changed = [&](std::int64_t i) { selections.push_back(i); };
    ui.settle();
    ASSERT_TRUE(ui.window->focus(*strip->tabs()[0].element, FocusState::keyboard));
    const std::uint32_t onward = rtl ? kKeyLeft : kKeyRight, back = rtl ? kKeyRight : kKeyLeft;
    auto focused_tab = [&] { return strip->index_of(*ui.window->focused()); };
    // Starting from tab 0, the steps press past both ends: back at 0 stays at 0, and the third
    // onward stays at 2. The last step back to 1 shows that the extra press at the end was dropped
    // and not saved up.
    const struct {
      std::uint32_t key;
      std::size_t focused;
    } steps[] = {{back, 0}, {onward, 1}, {onward, 2}, {onward, 2}, {back, 1}};
    for (const auto& step : steps) {
      test_control::inject_key(*ui.window, step.key, true);
      test_control::inject_key(*ui.window, step.key, false);
      ui.settle();
      EXPECT_EQ(focused_tab(), step.focused) << (step.key == onward ? "onward" : "back");
    }
    EXPECT_TRUE(selections.empty()) << "moving the focus selects nothing";
    test_control::inject_key(*ui.window, kKeyEnter, true);
    test_control::inject_key(*ui.window, kKeyEnter, false);
    ui.settle();
    // Enter selects index 1, where the last step left the focus, and it is the only selection
    // reported in the whole run.
    EXPECT_EQ(selections, (std::vector<std::int64_t>{1}));
  }
}

TEST(TabStrip, ACloseButtonTakesItsTapAndADragEndsEvenWhenItsTabLeft) {
  UiFixture ui{{600, 100}};
  std::shared_ptr<TabView> strip = TabView::create();
  ui.window->set_content(Ref<Element>(&strip->root()));
  strip->insert_tab(0, "a", "A");
  strip->insert_tab(1, "b", "B");
  std::vector<std::int64_t> selections;
  std::vector<std::string> closed;
  strip->on_selection_changed = [&](std::int64_t i) { selections.push_back(i); };
  // The handler only notes the tag and leaves the tab in the strip, so the tap's effect on the
  // selection can be checked by itself.
  strip->on_close_requested = [&](const TabView::Tab& tab) { closed.push_back(*tab.tag); };
  ui.settle();
  Element& close = *strip->tabs()[1].element->child()->children()[1];
  test_control::click_at(*ui.window, centre_of(close));
  ui.settle();
  EXPECT_EQ(closed, (std::vector<std::string>{"b"}));
  EXPECT_TRUE(selections.empty());

  int ended = 0;
  // Starts as true so that the false expected at the end can come only from a callback that was
  // given no tab.
  bool with_tab = true;
  strip->on_drag_completed = [&](const TabView::Tab* tab) {
    ++ended;
    with_tab = tab != nullptr;
  };
  strip->set_selected_index(0);
  strip->begin_drag(0);
  strip->remove_tab(0);
  EXPECT_EQ(strip->selected_index(), -1);  // the selected tab left with the drag
  // The dragged tab is already gone, but the drag is still open and has to be closed by this call.
  // The owner must hear of the end once, with a null tab.
  strip->complete_drag(0);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(with_tab);
  EXPECT_FALSE(strip->dragging());
}

// Its owner hears of no selection while a tab is dragged, so the drag
// selects nothing: the selection follows the tab that had it, by the
// pointer as by the calls.
TEST(TabStrip, ADragLeavesTheSelectionWithTheTabThatHadIt) {
  for (bool pointer : {false, true}) {
    SCOPED_TRACE(pointer ? "pointer" : "calls");
    UiFixture ui{{600, 100}};
    std::shared_ptr<TabView> strip = TabView::create();
    ui.window->set_content(Ref<Element>(&strip->root()));
    for (const char* tag : {"a", "b", "c"}) strip->insert_tab(strip->tabs().size(), tag, tag);
    // The selection is put on c, which is not the tab being dragged. Moving a from 0 to 1 gives b,
    // a, c, so c must still be selected at 2.
    strip->set_selected_index(2);
    ui.settle();
    if (pointer) {
      // Both points come from the settled layout before the press, so the target is where the
      // second tab stood when the drag began.
      const Point from = centre_of(*strip->tabs()[0].element), to = centre_of(*strip->tabs()[1].element);
      test_control::inject_pointer(*ui.window, PointerPhase::down, from);
      // A press alone is not yet a drag; this move of 10 along the strip has to be enough to start
      // one, as the ASSERT below requires.
      test_control::inject_pointer(*ui.window, PointerPhase::move, {from.x + 10, from.y});
      ui.settle();
      ASSERT_TRUE(strip->dragging());
      EXPECT_EQ(strip->selected_index(), 2);
      test_control::inject_pointer(*ui.window, PointerPhase::move, {to.x - 4, to.y});
      test_control::inject_pointer(*ui.window, PointerPhase::move, to);
      test_control::inject_pointer(*ui.window, PointerPhase::up, to);
      ui.settle();
    } else {
      strip->begin_drag(0);
      EXPECT_EQ(strip->selected_index(), 2);
      strip->complete_drag(1);
    }
    EXPECT_FALSE(strip->dragging());
    EXPECT_EQ(*strip->tabs()[1].tag, "a");
    EXPECT_EQ(strip->selected_index(), 2);
    EXPECT_EQ(*strip->tabs()[2].tag, "c");
  }
}

// The move that ends a drag tells of the selection it moved along; an owner
// that closes the dragged tab on hearing it ends the drag with no tab.
TEST(TabStrip, ADragWhoseTabClosesAsTheSelectionMovesEndsWithNoTab) {
  UiFixture ui{{600, 100}};
  std::shared_ptr<TabView> strip = TabView::create();
  ui.window->set_content(Ref<Element>(&strip->root()));
  for (const char* tag : {"a", "b", "c"}) strip->insert_tab(strip->tabs().size(), tag, tag);
  // Selected before the handler is set, because that handler removes tab a as soon as it hears of
  // a change.
  strip->set_selected_index(0);
  // Looks the tab up by tag, since its index has changed by the time the move is told. It returns
  // right after the removal, when the indices have shifted again; should the removal report
  // another change, a second call finds no a and does nothing.
  strip->on_selection_changed = [&](std::int64_t) {
    for (std::size_t i = 0; i < strip->tabs().size(); ++i)
      if (strip->tabs()[i].tag == "a") return strip->remove_tab(i);
  };
  std::vector<const TabView::Tab*> ended;
  strip->on_drag_completed = [&](const TabView::Tab* tab) { ended.push_back(tab); };
  strip->begin_drag(0);
  // The move gives b, c, a and takes the selection from 0 to 2. Hearing of that, the handler
  // removes a while this call is still running, so the end must be reported with null and not with
  // a pointer to the removed tab.
  strip->complete_drag(2);
  EXPECT_EQ(ended, std::vector<const TabView::Tab*>{nullptr});
  ASSERT_EQ(strip->tabs().size(), 2u);
  EXPECT_EQ(*strip->tabs()[0].tag, "b");
  EXPECT_EQ(*strip->tabs()[1].tag, "c");
  EXPECT_FALSE(strip->dragging());
}

// A tab the app closes while the pointer drags it still ends the drag, where
// the pointer lets go or with Escape, so selection changes are told again.
TEST(TabStrip, APointerDragOfATabThatClosesMeanwhileStillEnds) {
  for (bool escape : {false, true}) {
    UiFixture ui{{600, 100}};
    std::shared_ptr<TabView> strip = TabView::create();
    ui.window->set_content(Ref<Element>(&strip->root()));
    for (const char* tag : {"a", "b", "c"}) strip->insert_tab(strip->tabs().size(), tag, tag);
    ui.settle();
    // One entry for each reported end, so comparing with a single false checks two things: the
    // drag ended exactly once, and it ended with no tab.
    std::vector<bool> ended_with_tab;
    strip->on_drag_completed = [&](const TabView::Tab* tab) { ended_with_tab.push_back(tab != nullptr); };
    const Point from = centre_of(*strip->tabs()[0].element);
    test_control::inject_pointer(*ui.window, PointerPhase::down, from);
    test_control::inject_pointer(*ui.window, PointerPhase::move, {from.x + 10, from.y + 30});
    ui.settle();
    ASSERT_TRUE(strip->dragging());
    // The tab goes while the pointer is still down. The drag has lost its element but must still
    // hear the release or Escape, or it would never end.
    strip->remove_tab(0);
    ui.settle();
    // In this run Escape ends the drag, and the move and release that follow must not report a
    // second end. In the other run the release is what ends it.
    if (escape) test_control::inject_key(*ui.window, kKeyEscape, true);
    test_control::inject_pointer(*ui.window, PointerPhase::move, {from.x + 20, from.y + 40});
    test_control::inject_pointer(*ui.window, PointerPhase::up, {from.x + 20, from.y + 40});
    ui.settle();
    EXPECT_EQ(ended_with_tab, std::vector<bool>{false}) << escape;
    EXPECT_FALSE(strip->dragging()) << escape;
  }
}

}  // namespace
}  // namespace orv_ui
