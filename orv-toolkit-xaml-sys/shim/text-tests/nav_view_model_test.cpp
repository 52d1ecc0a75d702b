// The navigation element in its menu form, driven through the C interface
// and by the user against a plain model: the backend sets the pane mode,
// rebuilds the menu (also while an item is selected), selects, shows or
// hides back, names the header and toggles the sidebar; the user taps rows,
// section headers, the pane toggle and back, moves through the menu with
// the keyboard and chooses with Enter or Space, and the element's width
// changes across and onto the window's size-class widths. After every
// settled turn the pane's mode, openness, width and toggle, the section
// headers, the rows' labels, the selection, the back button, the header and
// what was reported (selections, back presses, the content's size) agree
// with the model.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "elements.hpp"
#include "nav_view.hpp"
#include "orv/ui/input.hpp"
#include "orv/ui/navigation_view.hpp"
#include "orv/ui/test_control.hpp"
#include "text_fixture.hpp"
#include "orv/testing/model_seeds.hpp"
#include "orv/testing/recent_steps.hpp"

namespace orv_toolkit_xaml_sys::shim::testing::nav_model {
namespace {

using orv_ui::Element;
using orv_ui::NavigationView;
using orv_ui::PaneDisplayMode;
using orv_ui::Prop;

struct Reports {
  std::vector<int32_t> selected;
  int backs = 0;
  std::optional<std::pair<int32_t, int32_t>> size;  // the last content size
  int sizes = 0;

  static Reports& of(uint64_t ctx) { return *reinterpret_cast<Reports*>(ctx); }
  static void on_select(uint64_t ctx, int32_t index) { of(ctx).selected.push_back(index); }
  static void on_resize(uint64_t ctx, int32_t, int32_t w, int32_t h) {
    of(ctx).size = {w, h};
    ++of(ctx).sizes;
  }
  static void on_back(uint64_t ctx) { ++of(ctx).backs; }
};

bool visible(const Element& e) {
  return e.get_enum<orv_ui::Visibility>(Prop::visibility) == orv_ui::Visibility::visible;
}
bool on_screen(const Element& e) {
  for (const Element* at = &e; at; at = at->parent())
    if (!visible(*at)) return false;
  return true;
}
orv_ui::Point centre_of(const Element& e) {
  return e.transform_to_window().apply({e.actual_size().width / 2, e.actual_size().height / 2});
}
// Whether `p` is inside `e` as laid out, in window coordinates.
bool inside(const Element& e, orv_ui::Point p) {
  const orv_ui::Point at = e.transform_to_window().apply({0, 0});
  return p.x >= at.x && p.y >= at.y && p.x < at.x + e.actual_size().width && p.y < at.y + e.actual_size().height;
}
// A row's label: the second child of its grid.
const Element* label_of(const Element& row) {
  const Element* grid = row.child();
  return grid && grid->children().size() > 1 ? grid->children()[1].get() : nullptr;
}

const char* mode_name(PaneDisplayMode mode) {
  static constexpr std::array<const char*, 4> kNames{"left", "compact", "minimal", "top"};
  return kNames[std::size_t(mode)];
}

// Widths around the window's size-class thresholds and below the pane.
constexpr std::array<int32_t, 12> kWidths{200, 320, 599, 600, 601, 839, 840, 841, 1000, 1039, 1040, 700};
constexpr std::array<int32_t, 4> kHeights{400, 480, 600, 860};

// What the model holds of one menu entry.
struct Row {
  bool header = false;
  std::string text;
};

class NavViewModel : public TextWindowTest {
 protected:
  void run(std::uint64_t seed, int turns) {
    random_.seed(seed);
    steps_.clear();
    reports_ = {};
    expected_selected_.clear();
    backs_ = 0;
    minimal_ = pick(3) == 0;
    right_to_left_ = pick(2) == 0;
    nav_ = orv_xaml_nav_new(uint64_t(&reports_), Reports::on_select, Reports::on_resize, Reports::on_back,
                            &content_, minimal_, right_to_left_, 0, 0, "", nullptr);
    view_ = navigation_view_of(nav_);
    ASSERT_NE(view_, nullptr);
    // Made, the view has no back button, no settings item and a pane that
    // is minimal and closed, or the open left pane of the sidebar.
    mode_ = minimal_ ? PaneDisplayMode::left_minimal : PaneDisplayMode::left;
    toggle_ = !minimal_;
    open_ = !minimal_;
    length_ = minimal_ ? NavigationView::kDefaultOpenPaneLength : 240;
    back_ = false;
    rows_.clear();
    selected_.reset();
    headers_shown_ = true;
    header_.clear();
    header_block_ = false;
    header_margin_ = 0;
    width_ = 640;
    height_ = 600;
    orv_xaml_set_geometry(nav_, 0, 0, width_, height_);
    orv_xaml_add_child(root, nav_);
    settle();
    check("made");
    for (int turn = 0; turn < turns && !HasFailure(); ++turn) {
      step();
      settle();
      check(fmt::format("turn {}", turn));
    }
    orv_xaml_remove_child(root, nav_);
    orv_xaml_destroy_element(content_);
    orv_xaml_destroy_element(nav_);
    settle();
  }

 private:
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }

  std::vector<std::size_t> items() const {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < rows_.size(); ++i)
      if (!rows_[i].header) out.push_back(i);
    return out;
  }
  // The index that crosses the interface for the entry at `position`.
  int32_t item_index(std::size_t position) const {
    int32_t index = 0;
    for (std::size_t i = 0; i < position; ++i) index += rows_[i].header ? 0 : 1;
    return index;
  }
  bool strip() const { return !open_ && (mode_ == PaneDisplayMode::left || mode_ == PaneDisplayMode::left_compact); }
  double pane_width() const {
    if (mode_ == PaneDisplayMode::left_minimal && !open_) return 0;
    return strip() ? NavigationView::kCompactPaneLength : length_;
  }

  void step() {
    switch (pick(16)) {
      case 0:
      case 1: return set_pane();
      case 2: return set_items();
      case 3: return set_selected();
      case 4: return set_back();
      case 5: return set_header();
      case 6: return toggle_sidebar();
      case 7:
      case 8: return tap_row();
      case 9: return tap(view_->pane().child()->children()[0].get(), "the pane toggle", [this] { open_ = !open_; });
      case 10: return tap(&view_->back_button(), "back", [this] { ++backs_; });
      case 11:
      case 12: return press_a_key();
      default: return resize();
    }
  }

  void set_pane() {
    static constexpr std::array<int32_t, 6> kModes{0, 1, 2, 3, 4, -1};
    const int32_t mode = kModes[pick(kModes.size())];
    steps_.note(fmt::format("set pane {}", mode));
    orv_xaml_nav_set_pane(nav_, mode);
    switch (mode) {
      case 1: mode_ = PaneDisplayMode::left_minimal, toggle_ = false, open_ = false; break;
      case 2: mode_ = PaneDisplayMode::top, toggle_ = false, open_ = true; break;
      case 3: mode_ = PaneDisplayMode::left_compact, toggle_ = false, open_ = false; break;
      default: mode_ = PaneDisplayMode::left, length_ = 240, open_ = true; break;
    }
    headers_shown_ = mode_ != PaneDisplayMode::top && mode_ != PaneDisplayMode::left_compact;
  }

  // The menu is rebuilt, now and then while an item is selected: the
  // selection goes with the old items and nothing is reported.
  void set_items() {
    static constexpr std::array<const char*, 6> kTitles{"Paris", "Rome", "Oslo", "Lima", "Kyoto", "Quito"};
    const std::size_t n = pick(6);
    std::string titles, headers;
    rows_.clear();
    for (std::size_t i = 0; i < n; ++i) {
      const std::string title = kTitles[pick(kTitles.size())];
      const std::string header = pick(3) == 0 ? fmt::format("Region {}", i) : "";
      titles += (i ? "\n" : "") + title;
      headers += (i ? "\n" : "") + header;
      if (!header.empty()) rows_.push_back({true, header});
      rows_.push_back({false, title});
    }
    steps_.note(fmt::format("set items '{}' under '{}'", titles, headers));
    orv_xaml_nav_set_items(nav_, titles.c_str(), "", "", "", "", "", "", headers.c_str());
    selected_.reset();
    headers_shown_ = mode_ != PaneDisplayMode::top && mode_ != PaneDisplayMode::left_compact;
  }

  void set_selected() {
    const std::vector<std::size_t> all = items();
    const int32_t index = int32_t(pick(all.size() + 3)) - 1;
    steps_.note(fmt::format("set selected {}", index));
    orv_xaml_nav_set_selected(nav_, index);
    selected_.reset();
    if (index >= 0 && std::size_t(index) < all.size()) selected_ = all[std::size_t(index)];
  }

  void set_back() {
    back_ = pick(2) == 0;
    steps_.note(fmt::format("set back {}", back_));
    orv_xaml_nav_set_back(nav_, back_ ? 1 : 0);
    if (header_block_) header_margin_ = back_ ? 0 : 40;
  }

  void set_header() {
    header_ = fmt::format("Trip {}", pick(100));
    steps_.note(fmt::format("set header '{}'", header_));
    orv_xaml_nav_set_header(nav_, header_.c_str());
    // Only the minimal style takes the title as a text block of its own.
    header_block_ = mode_ == PaneDisplayMode::left_minimal && !toggle_;
    header_margin_ = header_block_ && !back_ ? 40 : 0;
  }

  // The toolbar's sidebar toggle: the standard pane goes between the open
  // left pane and the closed minimal one; the minimal style is no sidebar.
  void toggle_sidebar() {
    steps_.note("toggle sidebar");
    const int32_t toggled = orv_xaml_toggle_sidebar();
    EXPECT_EQ(toggled, minimal_ ? 0 : 1) << steps_.text();
    if (minimal_) return;
    if (mode_ == PaneDisplayMode::left) {
      mode_ = PaneDisplayMode::left_minimal, open_ = false;
    } else {
      mode_ = PaneDisplayMode::left, length_ = 240, open_ = true;
    }
    // Section headers belong to the left panes whichever way they came.
    headers_shown_ = true;
  }

  // A tap where `e` shows, when it shows inside the view and its window.
  template <typename Then>
  void tap(const Element* e, const char* what, Then then) {
    if (!e || !on_screen(*e) || !e->is_loaded()) return;
    const orv_ui::Point at = centre_of(*e);
    if (!inside(*element_of(nav_), at) || !inside(*window().content(), at)) return;
    steps_.note(fmt::format("tap {}", what));
    orv_ui::test_control::click_at(window(), at);
    then();
  }

  void tap_row() {
    if (rows_.empty()) return;
    const std::size_t position = pick(rows_.size());
    const Element& row = *view_->entries()[position].element;
    // Rows the pane's scroller shows; a menu wider than the top pane hides some.
    const Element& scroller = *view_->menu().parent();
    if (!on_screen(row) || !inside(scroller, centre_of(row))) return;
    tap(&row, rows_[position].header ? "a section header" : "a row", [&] { chose(position); });
  }

  // The user chose the entry at `position`: a section header is no choice,
  // and the selected item chosen again reports nothing.
  void chose(std::size_t position) {
    if (rows_[position].header || selected_ == position) return;
    selected_ = position;
    expected_selected_.push_back(item_index(position));
  }

  // Tab and the arrows move the focus only; Enter and Space choose the row
  // that has it.
  void press_a_key() {
    static constexpr std::array<std::uint32_t, 6> kKeys{orv_ui::kKeyTab,   orv_ui::kKeyDown,  orv_ui::kKeyUp,
                                                        orv_ui::kKeyEnter, orv_ui::kKeySpace, orv_ui::kKeyTab};
    const std::uint32_t key = kKeys[pick(kKeys.size())];
    const Element* focused = window().focused();
    steps_.note(fmt::format("press key {:#x} on {}", key, focused ? automation_name_of(focused) : "nothing"));
    const std::optional<std::size_t> row = focused_row(focused);
    const Element* toggle = view_->pane().child()->children()[0].get();
    orv_ui::test_control::inject_key(window(), key, true);
    orv_ui::test_control::inject_key(window(), key, false);
    if (key != orv_ui::kKeyEnter && key != orv_ui::kKeySpace) return;
    if (row) chose(*row);
    if (focused == toggle) open_ = !open_;
    if (focused == &view_->back_button()) ++backs_;
  }

  std::optional<std::size_t> focused_row(const Element* focused) const {
    for (std::size_t i = 0; i < view_->entries().size(); ++i)
      if (view_->entries()[i].element.get() == focused) return i;
    return std::nullopt;
  }

  void resize() {
    width_ = kWidths[pick(kWidths.size())];
    if (pick(3) == 0) height_ = kHeights[pick(kHeights.size())];
    steps_.note(fmt::format("resize to {} by {}", width_, height_));
    orv_xaml_set_geometry(nav_, 0, 0, width_, height_);
  }

  // The last steps, enough to see how a divergence came about.

  void check(const std::string& when) {
    SCOPED_TRACE(fmt::format("{}{}; the last steps:\n{}", when, right_to_left_ ? ", right to left" : "", steps_.text()));
    ASSERT_EQ(view_->entries().size(), rows_.size());
    EXPECT_EQ(mode_name(view_->pane_display_mode()), std::string(mode_name(mode_)));
    EXPECT_EQ(view_->pane_open(), open_);
    EXPECT_EQ(view_->pane_toggle_visible(), toggle_);
    EXPECT_EQ(view_->open_pane_length(), length_);
    const Element& toggle = *view_->pane().child()->children()[0];
    EXPECT_EQ(on_screen(toggle), toggle_ && mode_ != PaneDisplayMode::top && on_screen(view_->pane()))
        << "the pane toggle shows with its pane";
    if (mode_ != PaneDisplayMode::top) {
      const double shown = on_screen(view_->pane()) ? view_->pane().actual_size().width : 0;
      EXPECT_DOUBLE_EQ(shown, pane_width()) << "the pane's width";
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      const Element& row = *view_->entries()[i].element;
      EXPECT_EQ(view_->entries()[i].header, rows_[i].header) << "entry " << i;
      if (rows_[i].header) {
        EXPECT_EQ(visible(row), headers_shown_) << "section header " << i;
        continue;
      }
      const Element* label = label_of(row);
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(visible(*label), !strip()) << "the label of entry " << i;
    }
    const Element* selected = view_->selected_item();
    EXPECT_EQ(selected, selected_ ? view_->entries()[*selected_].element.get() : nullptr) << "the selected row";
    EXPECT_EQ(reports_.selected, expected_selected_);
    EXPECT_EQ(reports_.backs, backs_);
    const Element& back = view_->back_button();
    EXPECT_EQ(on_screen(back) && back.get_bool(Prop::is_enabled), back_) << "the back button";
    if (header_block_) {
      ASSERT_NE(view_->header_element(), nullptr);
      EXPECT_EQ(view_->header_element()->get_string(Prop::text), header_);
      EXPECT_EQ(view_->header_element()->get_thickness(Prop::margin).left, header_margin_);
    } else {
      EXPECT_EQ(view_->header_element(), nullptr);
      EXPECT_EQ(view_->header_text(), header_);
    }
    // The content takes what the pane leaves, and the backend knows its size.
    const Element& canvas = *element_of(content_);
    const orv_ui::Size size = canvas.actual_size();
    if (mode_ != PaneDisplayMode::top)
      EXPECT_DOUBLE_EQ(size.width, std::max(0.0, width_ - pane_width())) << "the content's width";
    else
      EXPECT_DOUBLE_EQ(size.width, width_) << "the content's width";
    ASSERT_TRUE(reports_.size.has_value()) << "the content's size was reported";
    EXPECT_EQ(*reports_.size, std::pair(int32_t(size.width), int32_t(size.height))) << "the last size reported";
  }

  std::mt19937_64 random_;
  orv::testing::RecentSteps steps_;
  Reports reports_;
  ElementHandle* nav_ = nullptr;
  ElementHandle* content_ = nullptr;
  NavigationView* view_ = nullptr;
  bool minimal_ = false, right_to_left_ = false;
  PaneDisplayMode mode_ = PaneDisplayMode::left;
  bool toggle_ = true, open_ = true, back_ = false;
  double length_ = 240;
  std::vector<Row> rows_;
  std::optional<std::size_t> selected_;  // the position of the selected entry
  bool headers_shown_ = true;
  std::string header_;
  bool header_block_ = false;
  double header_margin_ = 0;
  double width_ = 640, height_ = 600;
  std::vector<int32_t> expected_selected_;
  int backs_ = 0;
};

TEST_F(NavViewModel, PaneModesSelectionBackAndWidthsFollowTheModel) {
  orv::testing::for_each_model_seed(1, 100, [&](std::uint64_t seed) {
    run(seed, 80);
  });
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing::nav_model
