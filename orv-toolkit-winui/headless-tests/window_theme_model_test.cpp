// Windows with themes of their own over the real shim, kept in step with a
// plain model while the application opens and closes windows, gives a
// window a light or dark theme of its own or lets it follow again, switches
// its own theme, and builds, recolours and removes labels, filled
// containers (alone, or a filled group built apart and then shown, in the
// window or as a popover at a label), tinted buttons and tinted images in
// any window, their colours given by theme role, by a light and dark pair
// or literally. After every settled turn each label's text, each
// container's fill, each button's face and each image's tint show their
// colour resolved against the palette of the theme in force in their
// window: its own, else the application's.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/settings/system_settings.hpp"
#include "orv/core/shell/node_wrappers.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/status/status_item.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/windows/window_change.hpp"
#include "orv/core/windows/window_registry.hpp"
#include "image_views.hpp"
#include "orv/toolkit_winui/theme_colors.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {
namespace {

namespace shell = orv_core::shell;
namespace tree = orv_core::tree;
namespace windows = orv_core::windows;
using orv_geometry::Rgba;
using orv_spec::ColorRef;
using orv_spec::ThemeRole;
using tree::NodeId;

struct ThemedWindow {
  NodeId root;
  orv_reactive::Scope scope;
  std::optional<bool> own;  // dark; none: follows the application
  bool open = true;
};

enum class ItemKind { label, fill, button, image };
constexpr const char* kKindNames[] = {"label", "fill", "button", "image"};

struct ThemedItem {
  std::size_t window;
  NodeId node;
  ItemKind kind;
  ColorRef color;
  std::optional<std::size_t> group;   // the container it is in
  std::optional<std::size_t> anchor;  // the label whose popover it is in
  bool shown = true;
  bool has_popover = false;
};

// The colour a container's fill shows: its background rectangle's, or its
// surface's.
std::optional<std::uint32_t> fill_shown(const orv_ui::Element& container) {
  for (const auto& child : container.children()) {
    if (child->kind() == orv_ui::Kind::rectangle && child->has_local(orv_ui::Prop::fill))
      return child->get_color(orv_ui::Prop::fill).to_argb();
    if (child->has_local(orv_ui::Prop::background)) return child->get_color(orv_ui::Prop::background).to_argb();
  }
  return std::nullopt;
}

class WindowThemeModel {
 public:
  explicit WindowThemeModel(std::uint64_t seed) : random_(seed) {}

  void run(int turns) {
    // The pipeline's main window is not in the window registry, so closing
    // the last window the model opened would end the application and leave
    // the loop's posted work unrun.
    const orv_core::status::KeepRunning policy = orv_core::status::keep_running_policy();
    orv_core::status::set_keep_running_policy(orv_core::status::KeepRunning::Always);
    PiecePipeline pipeline;
    pipeline_ = &pipeline;
    app_dark_ = system_dark_ = orv_core::settings::system_theme().is_dark;
    wins_.push_back(std::make_unique<ThemedWindow>(ThemedWindow{pipeline.root(), pipeline.scope()}));
    pipeline.run_turns(turns, [this] { step(); }, [this](const std::string& when) { check(when); });
    for (std::size_t w = 1; w < wins_.size(); ++w)
      if (wins_[w]->open) windows::close_window_now(wins_[w]->root);
    pipeline.settle();
    orv_core::status::set_keep_running_policy(policy);
  }

 private:
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  bool chance(int percent) { return int(random_() % 100) < percent; }
  void note(const std::string& what) { done_ += what + "; "; }

  std::vector<std::size_t> open_windows() const {
    std::vector<std::size_t> out;
    for (std::size_t w = 0; w < wins_.size(); ++w)
      if (wins_[w]->open) out.push_back(w);
    return out;
  }
  std::vector<std::size_t> shown_items() const {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (items_[i].shown && wins_[items_[i].window]->open) out.push_back(i);
    return out;
  }
  std::optional<bool> some_theme() { return chance(30) ? std::nullopt : std::optional<bool>(chance(50)); }
  ColorRef some_color() {
    switch (pick(4)) {
      case 0: return ColorRef(Rgba{0.2, 0.4, 0.6, 1});
      case 1: return ColorRef(orv_spec::LightDark{Rgba{1, 0, 0, 1}, Rgba{0, 0, 1, 1}});
      default: return ColorRef::role(static_cast<ThemeRole>(pick(orv_spec::kThemeRoleCount)));
    }
  }
  static std::string name(std::optional<bool> dark) { return !dark ? "follow" : *dark ? "dark" : "light"; }

  void set_own_theme(std::size_t w, std::optional<bool> dark) {
    note(fmt::format("window {} {}", w, name(dark)));
    wins_[w]->own = dark;
    shell::backend_call([&](tree::NodeOps& t) {
      t.apply_window_spec(wins_[w]->root,
                          tree::AnyValue::of(windows::WindowChange(windows::AppearanceChange{dark})));
    });
  }

  void open_window() {
    const PiecePipeline::SecondWindow opened = pipeline_->open_second_window();
    wins_.push_back(std::make_unique<ThemedWindow>(ThemedWindow{opened.root, opened.scope}));
    note(fmt::format("open {}", wins_.size() - 1));
    if (chance(60)) set_own_theme(wins_.size() - 1, some_theme());
  }

  NodeId make(std::size_t w, ItemKind kind, const ColorRef& color) {
    return orv_reactive::with_scope(wins_[w]->scope, [&] {
      if (kind == ItemKind::label) {
        tree::LabelProps props;
        props.text = "Porto";
        props.color = color;
        return shell::tree_create_native_node("orv.label", tree::AnyValue::of(props), {});
      }
      if (kind == ItemKind::button) {
        tree::ButtonProps props;
        props.title = "Book";
        props.style = tree::ButtonStyle{0, color};  // a face filled with the tint
        return shell::tree_create_native_node("orv.button", tree::AnyValue::of(props), {});
      }
      if (kind == ItemKind::image) {
        tree::ImageProps props;
        // Bytes of no picture: the view is made all the same, and tinted.
        props.source = tree::ImageUpdate::Bytes{std::make_shared<const std::vector<std::uint8_t>>(4, 0)};
        props.tint = color;
        return shell::tree_create_native_node("orv.image", tree::AnyValue::of(props), {});
      }
      tree::ContainerProps props;
      props.paint = orv_spec::Paint(color);
      return shell::tree_create_native_node_with_layout("orv.container", tree::AnyValue::of(props),
                                                         orv_core::layout::padding_layout({4, 4, 4, 4}), {},
                                                         false);
    });
  }

  void build(std::size_t w) {
    const int roll = int(pick(10));
    const ItemKind kind = roll < 4 ? ItemKind::label : roll < 6 ? ItemKind::fill : roll < 8 ? ItemKind::button
                                                                                            : ItemKind::image;
    const ColorRef color = some_color();
    const NodeId node = make(w, kind, color);
    shell::backend_append_child(wins_[w]->root, node);
    items_.push_back({w, node, kind, color});
    note(fmt::format("build {} in {}", items_.size() - 1, w));
  }

  // A filled container with a label in it, put together before it is shown.
  void build_group(std::size_t w) {
    const ColorRef fill = some_color(), text = some_color();
    const NodeId group = make(w, ItemKind::fill, fill);
    const NodeId label = make(w, ItemKind::label, text);
    shell::backend_append_child(group, label);
    shell::backend_append_child(wins_[w]->root, group);
    items_.push_back({w, group, ItemKind::fill, fill});
    items_.push_back({w, label, ItemKind::label, text, items_.size() - 1});
    note(fmt::format("group {} {} in {}", items_.size() - 2, items_.size() - 1, w));
  }

  // A filled group built apart and shown as a popover at label `i`.
  void show_popover(std::size_t i) {
    ThemedItem& anchor = items_[i];
    const std::size_t w = anchor.window;
    const ColorRef fill = some_color(), text = some_color();
    const NodeId group = make(w, ItemKind::fill, fill);
    const NodeId label = make(w, ItemKind::label, text);
    shell::backend_append_child(group, label);
    const NodeId at = anchor.node;
    const bool shown = shell::backend_call([&](tree::NodeOps& t) { return t.show_popover(at, group); });
    ASSERT_TRUE(shown) << "popover at " << i << " after " << done_;
    items_[i].has_popover = true;
    items_.push_back({w, group, ItemKind::fill, fill, std::nullopt, i});
    items_.push_back({w, label, ItemKind::label, text, items_.size() - 1, i});
    note(fmt::format("popover {} {} at {}", items_.size() - 2, items_.size() - 1, i));
  }

  void recolor(std::size_t i) {
    ThemedItem& item = items_[i];
    item.color = some_color();
    note(fmt::format("recolor {}", i));
    switch (item.kind) {
      case ItemKind::label:
        shell::tree_update_props(item.node,
                                 tree::AnyValue::of(tree::LabelUpdate{tree::LabelUpdate::Color{item.color}}));
        break;
      case ItemKind::fill:
        shell::tree_update_props(item.node, tree::AnyValue::of(tree::ContainerUpdate{
                                                tree::ContainerUpdate::Background{orv_spec::Paint(item.color)}}));
        break;
      case ItemKind::button:
        shell::tree_update_props(item.node, tree::AnyValue::of(tree::ButtonUpdate{
                                                tree::ButtonUpdate::Style{tree::ButtonStyle{0, item.color}}}));
        break;
      case ItemKind::image:
        shell::tree_update_props(item.node,
                                 tree::AnyValue::of(tree::ImageUpdate{tree::ImageUpdate::Tint{item.color}}));
        break;
    }
  }

  void step() {
    const std::vector<std::size_t> open = open_windows();
    const std::vector<std::size_t> shown = shown_items();
    const int roll = int(pick(100));
    if (roll < 8 && wins_.size() < 5) {
      open_window();
    } else if (roll < 12 && open.size() > 1) {
      const std::size_t w = open[1 + pick(open.size() - 1)];
      note(fmt::format("close {}", w));
      wins_[w]->open = false;
      windows::close_window_now(wins_[w]->root);
    } else if (roll < 26) {
      set_own_theme(open[pick(open.size())], some_theme());
    } else if (roll < 34) {
      const std::optional<bool> scheme = some_theme();
      note(fmt::format("application {}", name(scheme)));
      app_dark_ = scheme.value_or(system_dark_);
      orv_core::settings::set_color_scheme(scheme);
    } else if (roll < 60) {
      build(open[pick(open.size())]);
    } else if (roll < 70) {
      build_group(open[pick(open.size())]);
    } else if (roll < 76 && !shown.empty()) {
      const std::size_t i = shown[pick(shown.size())];
      if (items_[i].kind == ItemKind::label && !items_[i].anchor && !items_[i].has_popover) show_popover(i);
    } else if (roll < 90 && !shown.empty()) {
      recolor(shown[pick(shown.size())]);
    } else if (!shown.empty()) {
      const std::size_t i = shown[pick(shown.size())];
      if (items_[i].anchor) return;  // a popover's content stays while its anchor does
      note(fmt::format("remove {}", i));
      // What is in it, or in a popover at it, goes too.
      for (ThemedItem& item : items_)
        if (item.group == i || item.anchor == i || (item.anchor && items_[*item.anchor].group == i))
          item.shown = false;
      items_[i].shown = false;
      shell::tree_remove(items_[i].node);
    }
    shell::tree_layout_now();
  }

  static std::optional<std::uint32_t> drawn(const ThemedItem& item, const orv_ui::Element& e) {
    switch (item.kind) {
      case ItemKind::label: return e.get_color(orv_ui::Prop::foreground).to_argb();
      case ItemKind::fill: return fill_shown(e);
      case ItemKind::button: return e.get_color(orv_ui::Prop::background).to_argb();
      case ItemKind::image: break;
    }
    const orv_toolkit_xaml_sys::shim::ImageView* view = orv_toolkit_xaml_sys::shim::image_view_of(&e);
    if (view == nullptr || view->mode != 1) return std::nullopt;  // not tinted
    return view->color;
  }

  void check(const std::string& when) {
    for (std::size_t i : shown_items()) {
      const ThemedItem& item = items_[i];
      const ThemedWindow& win = *wins_[item.window];
      const bool dark = win.own.value_or(app_dark_);
      const std::uint32_t expected = pack_argb(item.color.resolve(system_palette(dark)));
      const orv_ui::Element* e = pipeline_->element(item.node);
      ASSERT_NE(e, nullptr) << when << ": item " << i << " after " << done_;
      ASSERT_EQ(drawn(item, *e), expected) << when << ": " << kKindNames[int(item.kind)] << " " << i << " in window "
                                 << item.window << " (" << (dark ? "dark" : "light") << ") after " << done_;
    }
  }

  std::mt19937_64 random_;
  PiecePipeline* pipeline_ = nullptr;
  std::vector<std::unique_ptr<ThemedWindow>> wins_;
  std::vector<ThemedItem> items_;
  bool system_dark_ = false;
  bool app_dark_ = false;
  std::string done_;
};

TEST(WindowThemeModel, EveryThemedColourShowsTheThemeInForceInItsWindow) {
  for_each_model_seed(30, [](std::uint64_t seed) { WindowThemeModel(seed).run(60); });
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
