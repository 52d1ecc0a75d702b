// A window with a theme of its own over the real shim: the colours given by
// theme role inside it are those of its theme from the moment they are
// shown, whether the element was built before or after the window took its
// theme, and whether the colour came with the element or a later change;
// so are those of a list's rows and of their swipe actions. A switch of the
// system's theme that the shim hears of while the tree is busy reaches the
// application all the same.

#include <gtest/gtest.h>

#include <thread>

#include <fmt/format.h>

#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/settings/system_settings.hpp"
#include "orv/core/shell/node_wrappers.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/windows/window_change.hpp"
#include "orv/core/windows/window_registry.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/structure/list.hpp"
#include "orv/toolkit_winui/theme_colors.hpp"
#include "orv/toolkit_winui/window_callbacks.hpp"
#include "orv/ui/settings.hpp"
#include "orv/ui/test_control.hpp"
#include "list_records.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {
namespace {

namespace shell = orv_core::shell;
namespace tree = orv_core::tree;
namespace windows = orv_core::windows;
using orv_spec::ColorRef;
using orv_spec::ThemeRole;

std::uint32_t role_word(ThemeRole role, bool dark) {
  return pack_argb(system_palette(dark).colors[static_cast<std::size_t>(role)]);
}

void set_window_theme(tree::NodeId root, std::optional<bool> dark) {
  shell::backend_call([&](tree::NodeOps& t) {
    t.apply_window_spec(root, tree::AnyValue::of(windows::WindowChange(windows::AppearanceChange{dark})));
  });
}

tree::NodeId add_label(PiecePipeline& pipeline, tree::NodeId parent, orv_reactive::Scope scope,
                       ThemeRole role) {
  tree::LabelProps props;
  props.text = "Lisbon";
  props.color = ColorRef::role(role);
  const tree::NodeId label = orv_reactive::with_scope(
      scope, [&] { return shell::tree_create_native_node("orv.label", tree::AnyValue::of(props), {}); });
  shell::backend_append_child(parent, label);
  shell::tree_layout_now();
  pipeline.settle();
  return label;
}

std::uint32_t label_word(PiecePipeline& pipeline, tree::NodeId label) {
  return pipeline.element(label)->get_color(orv_ui::Prop::foreground).to_argb();
}

// The application stays light; the second window is dark.
TEST(WindowTheme, RoleColoursInADarkWindowAreDarkFromTheFirstFrame) {
  std::thread([] {
    PiecePipeline pipeline;
    orv_core::settings::system_theme();  // the thread's palette, as the shell makes it
    const PiecePipeline::SecondWindow second = pipeline.open_second_window();

    const tree::NodeId before = add_label(pipeline, second.root, second.scope, ThemeRole::PrimaryText);
    set_window_theme(second.root, true);
    pipeline.settle();
    EXPECT_EQ(label_word(pipeline, before), role_word(ThemeRole::PrimaryText, true)) << "built before";

    const tree::NodeId after = add_label(pipeline, second.root, second.scope, ThemeRole::SecondaryText);
    EXPECT_EQ(label_word(pipeline, after), role_word(ThemeRole::SecondaryText, true)) << "built after";

    shell::tree_update_props(before, tree::AnyValue::of(tree::LabelUpdate{
                                         tree::LabelUpdate::Color{ColorRef::role(ThemeRole::Critical)}}));
    pipeline.settle();
    EXPECT_EQ(label_word(pipeline, before), role_word(ThemeRole::Critical, true)) << "changed";

    const tree::NodeId main = add_label(pipeline, pipeline.root(), pipeline.scope(), ThemeRole::PrimaryText);
    EXPECT_EQ(label_word(pipeline, main), role_word(ThemeRole::PrimaryText, false)) << "the main window";

    set_window_theme(second.root, std::nullopt);
    pipeline.settle();
    EXPECT_EQ(label_word(pipeline, after), role_word(ThemeRole::SecondaryText, false)) << "following again";
    windows::close_window_now(second.root);
    pipeline.settle();
  }).join();
}

// A window opening waits for its content and meanwhile handles the
// messages of the other windows: the system's switch to dark lands there,
// inside the tree's call that opens the window.
TEST(WindowTheme, ASystemSwitchHeardWhileAWindowOpensReachesTheApplication) {
  std::thread([] {
    struct Restored {
      ~Restored() { orv_ui::test_control::reset_system_settings(); }
    } restored;
    PiecePipeline pipeline;
    orv_xaml_set_appearance_handler(on_appearance_changed);
    ASSERT_FALSE(orv_core::settings::system_dark_mode());
    orv_core::settings::system_theme();
    orv_ui::SystemSettings settings = orv_ui::system_settings();
    settings.dark = true;
    orv_ui::test_control::set_system_settings(settings);
    const PiecePipeline::SecondWindow second = pipeline.open_second_window();
    pipeline.settle();
    EXPECT_TRUE(orv_core::settings::system_dark_mode());
    EXPECT_TRUE(orv_core::settings::system_theme().is_dark);
    EXPECT_TRUE(orv_spec::theme_palette().is_dark) << "what later elements resolve against";
    const tree::NodeId label = add_label(pipeline, pipeline.root(), pipeline.scope(), ThemeRole::PrimaryText);
    EXPECT_EQ(label_word(pipeline, label), role_word(ThemeRole::PrimaryText, true)) << "built after the switch";
    windows::close_window_now(second.root);
    pipeline.settle();
  }).join();
}

// The text colour of stop `n`: rows of two colours, so that a cell reused
// for another row changes colour.
ThemeRole stop_role(int n) { return n % 2 ? ThemeRole::PrimaryText : ThemeRole::SecondaryText; }

// A list of rows "Stop 1" to "Stop 60" in its window, their swipe actions
// in the accent colour.
tree::NodeId build_stops(PiecePipeline& pipeline, const PiecePipeline::SecondWindow& window) {
  using Stops = orv_pieces::structure::List<int, int>;
  std::vector<int> stops(60);
  for (int i = 0; i < 60; ++i) stops[std::size_t(i)] = i + 1;
  Stops list([stops] { return stops; }, [](int stop) { return stop; },
             [](const Stops::RowState& row) -> orv_pieces::AnyPiece {
               return orv_pieces::leaves::LabelPiece(orv_pieces::sources::TextSource::computed([item = row.item] {
                        return "Stop " + std::to_string(item.get());
                      })).color(orv_pieces::sources::ColorSource::computed([item = row.item] {
                        return ColorRef::role(stop_role(item.get()));
                      }));
             });
  list.trailing_swipe = [](std::uint64_t) {
    orv_pieces::structure::RowSwipeAction action;
    action.look.title = "Skip";
    action.look.tint = ColorRef::role(ThemeRole::Accent);
    action.handler = [] {};
    return std::vector{action};
  };
  const tree::NodeId node = orv_reactive::with_scope(
      window.scope, [&] { return orv_pieces::AnyPiece(std::move(list)).build({window.root}); });
  shell::tree_layout_now();
  pipeline.settle();
  window.native->update_layout();
  pipeline.settle();
  return node;
}

// What the list's bound cells show, each as its text colour and its swipe
// action's colour; empty entries where either is missing.
struct CellLook {
  int stop = 0;
  std::optional<std::uint32_t> text, action;
  friend bool operator==(const CellLook&, const CellLook&) = default;
  friend void PrintTo(const CellLook& look, std::ostream* out) {
    *out << fmt::format("stop {} text {:08x} action {:08x}", look.stop, look.text.value_or(0), look.action.value_or(0));
  }
};
std::vector<CellLook> cell_looks(PiecePipeline& pipeline, tree::NodeId list) {
  std::vector<CellLook> looks;
  for (const auto& cell : orv_toolkit_xaml_sys::shim::list_of(pipeline.handle(list))->cells) {
    if (cell->row < 0 || cell->header_kind) continue;
    CellLook look;
    const auto walk = [&](const auto& self, const orv_ui::Element& e) -> void {
      if (e.kind() == orv_ui::Kind::text_block && texts_under(e).starts_with("Stop ")) {
        look.stop = std::stoi(texts_under(e).substr(5));
        look.text = e.get_color(orv_ui::Prop::foreground).to_argb();
      }
      for (const auto& child : e.children()) self(self, *child);
    };
    walk(walk, cell->root());
    if (cell->actions.trailing.size() == 1 && cell->actions.trailing[0].background)
      look.action = cell->actions.trailing[0].background->to_argb();
    looks.push_back(look);
  }
  return looks;
}
// The looks of the same stops in the theme `dark`.
std::vector<CellLook> looks_in(const std::vector<CellLook>& shown, bool dark) {
  std::vector<CellLook> looks;
  for (const CellLook& look : shown)
    looks.push_back({look.stop, role_word(stop_role(look.stop), dark), role_word(ThemeRole::Accent, dark)});
  return looks;
}

// The application stays light; the list's window is dark, then light.
TEST(WindowTheme, ListRowsAndTheirSwipeActionsTakeTheirWindowsTheme) {
  std::thread([] {
    PiecePipeline pipeline;
    orv_core::settings::set_color_scheme(false);
    pipeline.settle();
    const PiecePipeline::SecondWindow second = pipeline.open_second_window();
    set_window_theme(second.root, true);
    pipeline.settle();
    const tree::NodeId list = build_stops(pipeline, second);
    const std::vector<CellLook> built = cell_looks(pipeline, list);
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(built, looks_in(built, true)) << "built in the dark window";

    // The cells stay; their actions are not built again unless their
    // colours changed.
    set_window_theme(second.root, false);
    pipeline.settle();
    const std::vector<CellLook> kept = cell_looks(pipeline, list);
    EXPECT_EQ(kept, looks_in(kept, false)) << "the window turned light";
    windows::close_window_now(second.root);
    pipeline.settle();
  }).join();
}

// Cells scrolled out of view wait for reuse outside any window: an
// application theme change meanwhile gives their content the application's
// colours, which a dark window must not show when they come back.
TEST(WindowTheme, RecycledListCellsShowTheirWindowsTheme) {
  std::thread([] {
    PiecePipeline pipeline;
    orv_core::settings::set_color_scheme(true);
    pipeline.settle();
    const PiecePipeline::SecondWindow second = pipeline.open_second_window();
    set_window_theme(second.root, true);
    pipeline.settle();
    const tree::NodeId list = build_stops(pipeline, second);
    const auto scroll = [&](double delta) {
      for (int i = 0; i < 4; ++i) {
        orv_ui::test_control::inject_wheel(*second.native, {150, 120}, delta);
        second.native->update_layout();
        pipeline.settle();
      }
    };
    // In the middle the list holds more cells than at its top, which has
    // no rows above: the top leaves some waiting.
    scroll(-120);
    scroll(120);
    orv_core::settings::set_color_scheme(false);
    pipeline.settle();
    scroll(-120);
    const std::vector<CellLook> back = cell_looks(pipeline, list);
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(back, looks_in(back, true));
    windows::close_window_now(second.root);
    pipeline.settle();
  }).join();
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
