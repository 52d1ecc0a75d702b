// A window with a theme of its own over the real shim: the colours given by
// theme role inside it are those of its theme from the moment they are
// shown, whether the element was built before or after the window took its
// theme, and whether the colour came with the element or a later change.

#include <gtest/gtest.h>

#include <thread>

#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/settings/system_settings.hpp"
#include "orv/core/shell/node_wrappers.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/windows/window_change.hpp"
#include "orv/core/windows/window_registry.hpp"
#include "orv/toolkit_winui/theme_colors.hpp"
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

}  // namespace
}  // namespace orv_toolkit_winui::headless
