#include "orv/pieces/menus/context_menu.hpp"

#include <gtest/gtest.h>

#include "orv/core/settings/system_settings.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/runtime.hpp"
#include "orv/spec/theme/palette.hpp"

namespace orv_pieces::menus {
namespace {

namespace tree = orv_core::tree;
namespace shell = orv_core::shell;
using testing::on_fresh_thread;
using testing::PieceHarness;

struct MenuFixture {
  PieceHarness h;
  NodeId host;
  NodeId content;
  std::vector<Point> asked;
  std::vector<std::string> ran;

  MenuFixture() {
    MenuBuilder menu = [this](Point at) -> std::optional<std::vector<MenuEntry>> {
      asked.push_back(at);
      if (at.x < 0) return std::nullopt;
      MenuEntry pinned = MenuEntry::item("Pinned", [this] { ran.push_back("pinned"); });
      pinned.check = sources::FlagSource(1);
      MenuEntry gone = MenuEntry::item("Removed");
      return std::vector<MenuEntry>{MenuEntry::item("Open", [this] { ran.push_back("open"); }), pinned,
                                    MenuEntry::separator(), MenuEntry::item("Share", [this] { ran.push_back("share"); }),
                                    gone};
    };
    host = h.build(ContextMenuPresenter{leaves::LabelPiece("Rome"), std::move(menu)});
    content = h.children(host).at(0);
  }
  void request(double x, double y) {
    PieceHarness::send(content, event_kind::context_menu_requested,
                       tree::AnyValue::of(tree::ContextMenuRequest{{x, y}, 0, 0}));
  }
  std::optional<NodeId> find(const char* kind, NodeId from) const {
    if (h.kind(from) == kind) return from;
    for (NodeId child : h.children(from))
      if (auto found = find(kind, child)) return found;
    return std::nullopt;
  }
  NodeId cover() const { return find("orv.cover", host).value_or(NodeId{}); }
  // The panel's frame, once the cover knows its size.
  std::optional<orv_core::layout::Rect> panel_frame() {
    PieceHarness::send(cover(), event_kind::resized, tree::AnyValue::of(tree::SizeReport{800, 600}));
    shell::tree_layout_if_dirty();  // as at the end of the application's turn
    const NodeId place = h.children(h.children(cover()).at(0)).at(0);
    return h.frame(h.children(place).at(1));
  }
  // The panel's fill as its window shows it in `palette`: the style it was
  // made with, then every later change of it.
  std::optional<orv_spec::Rgba> panel_fill(const orv_spec::ThemePalette& palette) const {
    const NodeId place = h.children(h.children(cover()).at(0)).at(0);
    const NodeId panel = h.children(place).at(1);
    std::optional<orv_spec::Paint> paint = h.props_of<tree::ContainerProps>(panel).paint;
    for (const tree::ContainerUpdate& u : h.updates_of<tree::ContainerUpdate>(panel)) {
      if (const auto* style = std::get_if<tree::ContainerUpdate::Style>(&u.change)) paint = style->props.paint;
      if (const auto* background = std::get_if<tree::ContainerUpdate::Background>(&u.change)) paint = background->paint;
      if (std::holds_alternative<tree::ContainerUpdate::Clear>(u.change)) paint.reset();
    }
    const orv_spec::ColorRef* solid = paint ? paint->solid() : nullptr;
    if (!solid) return std::nullopt;
    return solid->resolve(palette);
  }
  std::size_t hides() const {
    std::size_t n = 0;
    for (const auto& u : h.updates_of<tree::CoverUpdate>(cover())) n += std::holds_alternative<tree::CoverUpdate::Hide>(u.change);
    return n;
  }
};

TEST(ContextMenu, OpensInACoverAtThePointAndClosesOnBack) {
  on_fresh_thread([] {
    MenuFixture f;
    EXPECT_FALSE(f.find("orv.cover", f.host)) << "no cover before the first request";
    f.request(-1, 0);
    EXPECT_FALSE(f.find("orv.cover", f.host)) << "a builder answering none changes nothing";

    f.request(100, 50);
    const NodeId cover = f.cover();
    ASSERT_EQ(f.h.kind(cover), "orv.cover");
    const auto frame = f.panel_frame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->x, 100);
    EXPECT_EQ(frame->y, 50);

    const auto third = shell::tree_find_element({"orv_menu_item:2"});
    ASSERT_TRUE(third) << "items are numbered from 0 in each panel";
    EXPECT_EQ(f.h.label_props(*f.find("orv.label", *third)).text, "Share");
    EXPECT_EQ(f.h.label_props(*f.find("orv.label", *shell::tree_find_element({"orv_menu_item:1"}))).text,
              "\u2713\u2002Pinned");

    PieceHarness::send(cover, event_kind::back_requested, tree::AnyValue::of(std::uint8_t{0}));
    EXPECT_EQ(f.hides(), 1u);
  });
}

TEST(ContextMenu, ATappedRowRunsItsActionAndAPanelNearTheEdgeStaysInside) {
  on_fresh_thread([] {
    MenuFixture f;
    f.request(790, 590);
    const auto frame = *f.panel_frame();
    EXPECT_EQ(frame.x + frame.width, 800);
    EXPECT_EQ(frame.y + frame.height, 600);

    PieceHarness::send(*shell::tree_find_element({"orv_menu_item:2"}), event_kind::tap,
                       tree::AnyValue::of(orv_geometry::Point{1, 1}));
    EXPECT_EQ(f.ran, (std::vector<std::string>{"share"}));
    EXPECT_EQ(f.hides(), 1u) << "the menu closes";
  });
}

// A request while the menu shows (the menu key, say) presents the new menu:
// the panel at the new point, its rows running the new actions.
TEST(ContextMenu, ARequestWhileTheMenuShowsPresentsTheNewMenu) {
  on_fresh_thread([] {
    MenuFixture f;
    f.request(100, 50);
    ASSERT_TRUE(f.panel_frame());
    f.request(300, 200);
    const auto frame = f.panel_frame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->x, 300);
    EXPECT_EQ(frame->y, 200);
    PieceHarness::send(*shell::tree_find_element({"orv_menu_item:0"}), event_kind::tap,
                       tree::AnyValue::of(orv_geometry::Point{1, 1}));
    EXPECT_EQ(f.ran, (std::vector<std::string>{"open"}));
  });
}

// The panel's rows take the theme's text colour: a switch while the menu
// shows must change the panel's fill with them, or light text stands on the
// light panel.
TEST(ContextMenu, AnOpenPanelTakesAThemeSwitch) {
  on_fresh_thread([] {
    MenuFixture f;
    f.request(100, 50);
    ASSERT_TRUE(f.panel_frame());
    const orv_spec::Rgba light{0.97, 0.97, 0.97, 1.0}, dark{0.22, 0.22, 0.24, 1.0};
    EXPECT_EQ(f.panel_fill(orv_spec::light_palette()), light);
    for (const bool to_dark : {true, false}) {
      SCOPED_TRACE(to_dark ? "to dark" : "to light");
      f.h.backend->dark_mode = to_dark;
      orv_reactive::batch([] { orv_core::settings::refresh_appearance(); });
      EXPECT_EQ(f.panel_fill(to_dark ? orv_spec::dark_palette() : orv_spec::light_palette()),
                to_dark ? dark : light);
    }
  });
}

}  // namespace
}  // namespace orv_pieces::menus
