#include <array>

#include "orv/core/settings/system_settings.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/spec/renderer_fallback.hpp"
#include "orv/toolkit_winui/container_styling.hpp"
#include "orv/toolkit_winui/control_callbacks.hpp"
#include "orv/toolkit_winui/label_text.hpp"
#include "orv/toolkit_winui/registry_operations.hpp"
#include "orv/toolkit_winui/shim_text.hpp"
#include "orv/toolkit_winui/theme_colors.hpp"
#include "orv/toolkit_winui/window_callbacks.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"

// Creating native elements for nodes and applying their property updates.
// Kinds whose controls have not arrived yet, and the natively rendered
// pieces until their renderers take the tree's property records, show the
// placeholder label.

namespace orv_toolkit_winui {
namespace {

using orv_core::tree::ContainerProps;
using orv_core::tree::ContainerUpdate;
using orv_core::tree::LabelFont;
using orv_core::tree::LabelProps;
using orv_core::tree::LabelUpdate;

struct StyleFont {
  double size;
  std::int32_t weight;
};
// The named text styles 0 to 10; 11 and 12 take a custom size at 400.
constexpr std::array<StyleFont, 11> kStyleFonts{{
    {28, 600}, {20, 600}, {18, 400}, {16, 600}, {14, 600}, {12, 400},
    {14, 400}, {13, 400}, {12, 400}, {12, 400}, {11, 400},
}};
// Weight indices 0 to 8; index 0 is the lighter of the two ends.
constexpr std::array<std::int32_t, 9> kWeights{200, 100, 300, 400, 500, 600, 700, 800, 900};

void apply_label_font(ElementHandle* label, const LabelFont& font) {
  const std::uint8_t style = font.style.tag();
  StyleFont chosen{14, 400};
  if (style < kStyleFonts.size()) {
    chosen = kStyleFonts[style];
  } else if (const auto* sized = std::get_if<orv_spec::SizedFont>(&font.style.value())) {
    chosen = {sized->pixels, 400};
  } else if (const auto* family = std::get_if<orv_spec::FamilyFont>(&font.style.value())) {
    chosen = {family->pixels, 400};
  }
  if (font.weight && *font.weight < kWeights.size()) chosen.weight = kWeights[*font.weight];
  orv_xaml_label_set_font(label, chosen.size, chosen.weight, font.italic ? 1 : 0, font.second_flag ? 1 : 0);
  if (const auto* family = std::get_if<orv_spec::FamilyFont>(&font.style.value()))
    apply_label_font_family(label, family->name);
  orv_xaml_label_set_features(label, font.typography_a ? 1 : 0, font.typography_b ? 1 : 0);
}

// Leading and trailing follow the layout direction.
std::int32_t label_alignment(std::uint8_t alignment) {
  const bool rtl = orv_core::settings::layout_is_rtl();
  switch (alignment) {
    case 0: return rtl ? 2 : 0;
    case 1: return 1;
    case 2: return rtl ? 0 : 2;
    default: return 3;
  }
}

ElementHandle* create_label(const LabelProps& props, ContextWord context) {
  const std::string text = to_shim_text(props.text);
  ElementHandle* label = orv_xaml_label_new(text.c_str(), props.wrap ? 1 : 0);
  apply_label_font(label, props.font);
  orv_xaml_label_set_alignment(label, label_alignment(props.alignment));
  WinuiState& state = winui_state();
  state.label_alignment.borrow_mut("label alignment already borrowed")->insert_or_assign(label, props.alignment);
  if (props.selectable) {
    state.selectable_texts.borrow_mut("selectable texts already borrowed")->insert_or_assign(context, props.text);
    orv_xaml_label_report_selection(label, context, on_label_selection);
  }
  if (props.secondary) orv_xaml_label_set_secondary(label);
  if (props.color) apply_label_color(label, *props.color);
  state.label_nodes.borrow_mut("label nodes already borrowed")->insert_or_assign(label, context);
  if (!props.runs.empty()) apply_styled_text(label, context, props.text, props.runs);
  apply_label_lines(label, props.wrap != 0, props.lines, props.text, props.runs.empty());
  return label;
}

void update_label(ElementHandle* label, ContextWord context, const LabelUpdate& update) {
  std::visit(
      [&](const auto& change) {
        using T = std::decay_t<decltype(change)>;
        if constexpr (std::is_same_v<T, LabelUpdate::Text>) {
          theme_forget(label, ThemeAspect::LabelRuns);
          winui_state().run_labels.borrow_mut("run labels already borrowed")->erase(label);
          const std::string text = to_shim_text(change.text);
          orv_xaml_label_set_text(label, text.c_str());
          refit_label_text(label, change.text);
        } else if constexpr (std::is_same_v<T, LabelUpdate::Color>) {
          apply_label_color(label, change.color.value_or(orv_spec::ColorRef(orv_geometry::Rgba{0, 0, 0, 0})));
        } else if constexpr (std::is_same_v<T, LabelUpdate::Font>) {
          apply_label_font(label, change.font);
        } else if constexpr (std::is_same_v<T, LabelUpdate::Styled>) {
          winui_state().run_labels.borrow_mut("run labels already borrowed")->insert(label);
          apply_styled_text(label, context, change.text, change.runs);
        } else if constexpr (std::is_same_v<T, LabelUpdate::Lines>) {
          auto [text, plain] = label_text_for_update(label);
          apply_label_lines(label, change.lines.line_limit != 1, change.lines, text, plain);
        }
      },
      update.change);
}

void update_container(ElementHandle* element, const ContainerUpdate& update,
                      const orv_core::Animation& animation) {
  std::visit(
      [&](const auto& change) {
        using T = std::decay_t<decltype(change)>;
        if constexpr (std::is_same_v<T, ContainerUpdate::Style>) {
          apply_container_mode(element, surface_from_props(change.props));
        } else if constexpr (std::is_same_v<T, ContainerUpdate::Background>) {
          apply_container_background(element, change.paint, animation);
        } else if constexpr (std::is_same_v<T, ContainerUpdate::Clear>) {
          apply_container_background(element, std::nullopt, std::nullopt);
        }
      },
      update.change);
}

}  // namespace

ElementHandle* placeholder_label(std::string_view kind) {
  const std::string text = "\u27E8" + std::string(kind) + "\u27E9";
  return orv_xaml_label_new(to_shim_text(text).c_str(), 1);
}

orv_core::NativeHandle WinuiBackend::create_view(std::string_view kind, const orv_core::AnyValue& props,
                                                 std::uint64_t context) {
  ElementHandle* element = nullptr;
  if (kind == "orv.container") {
    element = orv_xaml_container_new();
    if (const auto* container = props.get_if<ContainerProps>())
      apply_container_mode(element, surface_from_props(*container));
  } else if (kind == "orv.label") {
    const auto* label = props.get_if<LabelProps>();
    if (label == nullptr) {
      orv_spec::note_missing_renderer(kind, "xaml");
      return handle_of(placeholder_label(kind));
    }
    element = create_label(*label, context);
  } else if (kind == "orv.nav_page") {
    element = orv_xaml_container_new();
    winui_state().nav_pages.borrow_mut("navigation pages already borrowed")->insert_or_assign(element, context);
  } else if (kind == "orv.canvas") {
    element = orv_xaml_canvas_new(context, handles_keys, wants_text, on_key);
    orv_xaml_enable_focus(element, context, on_focus);
    winui_state().canvases.borrow_mut("canvases already borrowed")->insert(element);
  } else {
    orv_spec::note_missing_renderer(kind, "xaml");
    element = placeholder_label(kind);
  }
  orv_xaml_on_control_loaded(element, context, on_control_loaded);
  return handle_of(element);
}

void WinuiBackend::update_view(orv_core::NativeHandle view, std::string_view kind,
                               const orv_core::AnyValue& update, const orv_core::Animation& animation) {
  ElementHandle* element = element_of(view);
  if (kind == "orv.label") {
    if (const auto* change = update.get_if<LabelUpdate>()) {
      ContextWord context = kNoNode;
      {
        const auto labels = winui_state().label_nodes.borrow("label nodes already borrowed");
        if (const auto it = labels->find(element); it != labels->end()) context = it->second;
      }
      update_label(element, context, *change);
    }
  } else if (kind == "orv.container") {
    if (const auto* change = update.get_if<ContainerUpdate>()) update_container(element, *change, animation);
  }
}

}  // namespace orv_toolkit_winui
