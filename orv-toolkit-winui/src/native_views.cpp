/*
 * Turns a kind name and a type-erased property value into a native element, and later turns update
 * values into calls on that element. WinuiBackend::create_view and make_view pick a creator by
 * kind, and update_view picks the matching updater, which visits the variant inside the update.
 * Updates arrive with an element but no node context, so creators of labels and covers record the
 * context in tables of winui_state, where update_view looks it up. Those tables are borrowed for
 * single statements or short blocks, so that the calls that follow start with the borrow released.
 * Most built-in kinds share one last step in each direction: the loaded callback after creation,
 * and the window theme match after an update.
 */
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "orv/core/settings/system_settings.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/spec/font/font_weight.hpp"
#include "orv/spec/renderer_fallback.hpp"
#include "orv/toolkit_winui/container_styling.hpp"
#include "orv/toolkit_winui/control_callbacks.hpp"
#include "orv/toolkit_winui/element_tables.hpp"
#include "orv/toolkit_winui/icon_documents.hpp"
#include "orv/toolkit_winui/input_controls.hpp"
#include "orv/toolkit_winui/native_lists.hpp"
#include "orv/toolkit_winui/native_trees.hpp"
#include "orv/toolkit_winui/navigation_hosting.hpp"
#include "orv/toolkit_winui/label_text.hpp"
#include "orv/toolkit_winui/named_images.hpp"
#include "orv/toolkit_winui/resource_paths.hpp"
#include "orv/toolkit_winui/registry_operations.hpp"
#include "orv/toolkit_winui/shim_text.hpp"
#include "orv/toolkit_winui/theme_colors.hpp"
#include "orv/toolkit_winui/window_callbacks.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"

// Creating native elements for nodes and applying their property updates.
// Kinds this backend has no control for, and piece kinds without a
// renderer, show the placeholder label.

namespace orv_toolkit_winui {
namespace {

using orv_core::tree::ButtonProps;
using orv_core::tree::ButtonUpdate;
using orv_core::tree::ContainerProps;
using orv_core::tree::DividerProps;
using orv_core::tree::ImageProps;
using orv_core::tree::ImageUpdate;
using orv_core::tree::ProgressProps;
using orv_core::tree::ProgressUpdate;
using orv_core::tree::ScrollProps;
using orv_core::tree::ScrollUpdate;
using orv_core::tree::TextAreaProps;
using orv_core::tree::TextAreaUpdate;
using orv_core::tree::ContainerUpdate;
using orv_core::tree::CoverUpdate;
using orv_core::tree::LabelFont;
using orv_core::tree::LabelProps;
using orv_core::tree::LabelUpdate;
using orv_core::tree::CoverProps;
using orv_core::tree::InspectorPaneProps;
using orv_core::tree::InspectorProps;
using orv_core::tree::NavMenuItems;
using orv_core::tree::NavMenuProps;
using orv_core::tree::NavProps;
using orv_core::tree::PickerProps;
using orv_core::tree::SliderProps;
using orv_core::tree::TextFieldProps;
using orv_core::tree::ToggleProps;

// The size and weight that style_font resolves from a font spec, used for both labels and text
// areas. It has no place for a family name, which labels apply in a separate call.
struct StyleFont {
  double size;
  // The weight number itself, such as 400 or 600, not the index from 0 to 8 that LabelFont
  // carries.
  std::int32_t weight;
};
// The named text styles 0 to 10; 11 and 12 take a custom size at 400.
constexpr std::array<StyleFont, 11> kStyleFonts{{
    {28, 600}, {20, 600}, {18, 400}, {16, 600}, {14, 600}, {12, 400},
    {14, 400}, {13, 400}, {12, 400}, {12, 400}, {11, 400},
}};

// The tag is both the variant's index and the row in kStyleFonts, so the order of the table must
// match the order of the named styles. Tag 1 gives 20 at 600, for instance. A sized or family font
// brings its own pixel size, and anything else falls back to 14 at 400.
StyleFont style_font(const orv_spec::FontSpec& spec) {
  const std::uint8_t style = spec.tag();
  if (style < kStyleFonts.size()) return kStyleFonts[style];
  if (const auto* sized = std::get_if<orv_spec::SizedFont>(&spec.value())) return {sized->pixels, 400};
  if (const auto* family = std::get_if<orv_spec::FamilyFont>(&spec.value())) return {family->pixels, 400};
  return {14, 400};
}

// Used at creation and again for each font update, so it sets the size, weight, slant, family and
// both typography features every time instead of assuming what the label had before.
void apply_label_font(ElementHandle* label, const LabelFont& font) {
  // The style supplies the default weight, which an explicit weight index replaces. An index above
  // 8 is ignored and the weight of the style stands.
  StyleFont chosen = style_font(font.style);
  // The weight index maps as text measurement maps it, so a label is drawn
  // at the weight it was measured at.
  if (font.weight && *font.weight <= 8) chosen.weight = orv_spec::weight_number(*font.weight);
  orv_xaml_label_set_font(label, chosen.size, chosen.weight, font.italic ? 1 : 0, font.second_flag ? 1 : 0);
  // The family is applied after orv_xaml_label_set_font, which is given no family name.
  if (const auto* family = std::get_if<orv_spec::FamilyFont>(&font.style.value()))
    apply_label_font_family(label, family->name);
  orv_xaml_label_set_features(label, font.typography_a ? 1 : 0, font.typography_b ? 1 : 0);
}

// Leading and trailing follow the layout direction.
std::int32_t label_alignment(std::uint8_t alignment) {
  // The direction is read on each call, not cached. Right to left, 0 and 2 trade places: an
  // alignment of 0 yields 2 and an alignment of 2 yields 0. An alignment of 1 stays 1 either way,
  // and any other value becomes 3.
  const bool rtl = orv_core::settings::layout_is_rtl();
  switch (alignment) {
    case 0: return rtl ? 2 : 0;
    case 1: return 1;
    case 2: return rtl ? 0 : 2;
    default: return 3;
  }
}

// Builds the label in steps: text and wrapping, font, alignment, records in the shared state, then
// colour, styled runs and line limits. The context is the node's identity for callbacks and for
// the tables that later updates read.
ElementHandle* create_label(const LabelProps& props, ContextWord context) {
  const std::string text = to_shim_text(props.text);
  ElementHandle* label = orv_xaml_label_new(text.c_str(), props.wrap ? 1 : 0);
  apply_label_font(label, props.font);
  // The native label gets the alignment already mirrored for the layout direction, while the table
  // below keeps the one the node asked for.
  orv_xaml_label_set_alignment(label, label_alignment(props.alignment));
  // Right to left, the label is a right-to-left paragraph too, not left-to-right
  // text pushed to the right, so its trailing punctuation ends on the left: it
  // gets the direction the tree gives a label it turns right to left.
  if (orv_core::settings::layout_is_rtl()) orv_xaml_label_set_direction(label, 1, props.alignment);
  WinuiState& state = winui_state();
  state.label_alignment.borrow_mut("label alignment already borrowed")->insert_or_assign(label, props.alignment);
  // The text is stored under the node's context, not the element, and before the selection
  // callback is attached, so an entry exists by the time a selection can be reported with that
  // context.
  if (props.selectable) {
    state.selectable_texts.borrow_mut("selectable texts already borrowed")->insert_or_assign(context, props.text);
    orv_xaml_label_report_selection(label, context, on_label_selection);
  }
  // The secondary look goes on first, so an explicit colour is the later of the two calls when a
  // label has both.
  if (props.secondary) orv_xaml_label_set_secondary(label);
  if (props.color) apply_label_color(label, *props.color);
  // update_view gets the node's context back from this table, as updates name the element alone.
  state.label_nodes.borrow_mut("label nodes already borrowed")->insert_or_assign(label, context);
  if (!props.runs.empty()) apply_styled_text(label, context, props.text, props.runs);
  // Line limits come last, when text, font and runs are in place. The final argument says whether
  // the text is plain, that is, shown without styled runs.
  apply_label_lines(label, props.wrap != 0, props.lines, props.text, props.runs.empty());
  return label;
}

// Applies one change to an existing label. The context is kNoNode when the label is not in
// label_nodes, and it is handed on to the run helpers as it is.
void update_label(ElementHandle* label, ContextWord context, const LabelUpdate& update) {
  std::visit(
      [&](const auto& change) {
        using T = std::decay_t<decltype(change)>;
        // The run entry of the theme bookkeeping is dropped before the new text goes in, because
        // those runs belonged to the old text.
        if constexpr (std::is_same_v<T, LabelUpdate::Text>) {
          theme_forget(label, ThemeAspect::LabelRuns);
          // Without runs this sets the plain text, and a selectable label
          // measures its later selections against the new text.
          apply_label_runs(label, context, change.text, {}, orv_spec::theme_palette());
          // The fitted form came from the old text, so the fit is worked out again from the new
          // one.
          refit_label_text(label, change.text);
        } else if constexpr (std::is_same_v<T, LabelUpdate::Color>) {
          // An update without a colour still makes the call, with all four channels at 0, so the
          // earlier colour does not stay.
          apply_label_color(label, change.color.value_or(orv_spec::ColorRef(orv_geometry::Rgba{0, 0, 0, 0})));
        } else if constexpr (std::is_same_v<T, LabelUpdate::Font>) {
          apply_label_font(label, change.font);
          // Another font measures otherwise: a shortened text is fitted again.
          double width = 0;
          {
            // The borrow ends with the inner braces, so the table is free again when
            // fit_label_text runs. Only the width is copied out, and no iterator outlives the
            // borrow.
            const auto fits = winui_state().fit_texts.borrow("fit texts already borrowed");
            if (const auto it = fits->find(label); it != fits->end()) width = it->second.fitted_width;
          }
          // A width of 0 means the label has no entry or has not been fitted to a width, and then
          // there is nothing to redo.
          if (width > 0) fit_label_text(label, width);
        } else if constexpr (std::is_same_v<T, LabelUpdate::Styled>) {
          apply_styled_text(label, context, change.text, change.runs);
          // A shortened label keeps its text current; it is fitted only
          // while no runs show.
          refit_label_text(label, change.text);
        } else if constexpr (std::is_same_v<T, LabelUpdate::Lines>) {
          // A line update carries no text, so the current text is fetched along with whether it is
          // shown plain, the same two facts that create_label passes from its properties.
          auto [text, plain] = label_text_for_update(label);
          // Whether the label wraps was settled when it was created.
          apply_label_lines(label, orv_xaml_label_wraps(label) != 0, change.lines, text, plain);
        }
      },
      update.change);
}

// Of the three changes, a new background alone uses the animation. A style change goes through the
// same surface conversion as creation, and a clear passes neither paint nor animation.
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

// Translates the tree's optional icon into the backend's three cases: no icon, a built-in icon by
// its code, or an icon by name. Creation and content updates both go through here, so they read an
// icon alike.
ButtonIcon button_icon(const std::optional<orv_core::tree::ButtonIcon>& icon) {
  if (!icon) return std::monostate{};
  if (const auto* code = std::get_if<std::uint8_t>(&*icon)) return BuiltinIcon{*code};
  return NamedIcon{std::get<std::string>(*icon)};
}

void apply_button_look(ElementHandle* button, const orv_core::tree::ButtonStyle& style) {
  // Kinds 0 to 2 carry a tint. For kind 3 and above the tint field is not passed on, whatever it
  // holds.
  const bool tinted = style.kind <= 2;
  apply_button_style(button, shim_button_kind(style.kind),
                     tinted ? std::optional<orv_spec::ColorRef>(style.tint) : std::nullopt);
}

// Creates the button with its click callback, then sets its look, its content and its states. An
// overlay button takes a fixed style and its own style property is not read.
ElementHandle* create_button(const ButtonProps& props, ContextWord context) {
  ElementHandle* button = orv_xaml_button_new(to_shim_text(props.title).c_str(), context, on_button_click);
  if (props.overlay) {
    // The invisible button over composed content has its own hover and press looks.
    orv_xaml_button_set_style(button, 5, 0, 0);
  } else {
    apply_button_look(button, props.style);
  }
  // The title is already set by the constructor, so the content is rebuilt just when there is an
  // icon to place beside it. Without an icon, content_style has no effect here.
  if (props.icon) apply_button_content(button, props.title, button_icon(props.icon), props.content_style);
  orv_xaml_enable_focus(button, context, on_focus);
  orv_xaml_set_enabled(button, props.enabled ? 1 : 0);
  orv_xaml_button_set_selected(button, props.selected ? 1 : 0);
  // Right to left, an icon leads on the right and the title reads right to left.
  take_layout_direction(button);
  return button;
}

// Applies one change. A title change replaces the text alone, while the two forms with an icon lay
// out the whole content again.
void update_button(ElementHandle* button, const ButtonUpdate& update) {
  std::visit(
      [&](const auto& change) {
        using T = std::decay_t<decltype(change)>;
        if constexpr (std::is_same_v<T, ButtonUpdate::Title>) {
          orv_xaml_button_set_text(button, to_shim_text(change.title).c_str());
        } else if constexpr (std::is_same_v<T, ButtonUpdate::TitleWithIcon>) {
          // This form always holds an icon name, so it is wrapped directly, and it uses content
          // style 0 as it carries none of its own.
          apply_button_content(button, change.title, NamedIcon{change.icon}, 0);
        } else if constexpr (std::is_same_v<T, ButtonUpdate::Enabled>) {
          orv_xaml_set_enabled(button, change.enabled ? 1 : 0);
        } else if constexpr (std::is_same_v<T, ButtonUpdate::Selected>) {
          orv_xaml_button_set_selected(button, change.selected ? 1 : 0);
        } else if constexpr (std::is_same_v<T, ButtonUpdate::Content>) {
          apply_button_content(button, change.title, button_icon(change.icon), change.content_style);
        } else if constexpr (std::is_same_v<T, ButtonUpdate::Style>) {
          apply_button_look(button, change.style);
        }
      },
      update.change);
}

// Lines of a text area are the font size divided by 0.7 high.
constexpr double kLineHeightFactor = 1.0 / 0.7;

// Creates the area with its change callback and applies its three switches, its font and its
// measuring data.
ElementHandle* create_text_area(const TextAreaProps& props, ContextWord context) {
  ElementHandle* area = orv_textarea_xaml_new(to_shim_text(props.placeholder).c_str(),
                                              to_shim_text(props.text).c_str(), context, on_text_area_changed);
  orv_textarea_xaml_set_editable(area, props.editable ? 1 : 0);
  orv_textarea_xaml_set_selectable(area, props.selectable ? 1 : 0);
  orv_textarea_xaml_set_spellcheck(area, props.spell_check ? 1 : 0);
  const StyleFont font = style_font(props.font);
  orv_textarea_xaml_set_font(area, font.size, font.weight, 0);
  text_area_metrics().put(area, TextAreaMetrics{props.min_lines, props.max_lines, font.size * kLineHeightFactor});
  // Right to left, an area is a right-to-left paragraph from its reading start, as a field is.
  if (orv_core::settings::layout_is_rtl()) orv_xaml_label_set_direction(area, 1, 0);
  return area;
}

void update_text_area(ElementHandle* area, const TextAreaUpdate& update) {
  std::visit(
      [&](const auto& change) {
        using T = std::decay_t<decltype(change)>;
        if constexpr (std::is_same_v<T, TextAreaUpdate::Text>) {
          orv_textarea_xaml_set_text(area, to_shim_text(change.text).c_str());
        } else if constexpr (std::is_same_v<T, TextAreaUpdate::Editable>) {
          orv_textarea_xaml_set_editable(area, change.editable ? 1 : 0);
        } else if constexpr (std::is_same_v<T, TextAreaUpdate::Selectable>) {
          orv_textarea_xaml_set_selectable(area, change.selectable ? 1 : 0);
        } else {
          // The last branch takes whatever alternative is left, which must have a spell_check
          // member. A new kind of change needs its own branch above this one.
          orv_textarea_xaml_set_spellcheck(area, change.spell_check ? 1 : 0);
        }
      },
      update.change);
}

// Maps a fraction to the whole thousandths the native bar takes. 0.3456 becomes 345.6 and rounds
// to 346, 1.7 is held to 1000 and -0.2 to 0.
std::int32_t progress_thousandths(double value) {
  // NaN has to be caught first: its comparisons are all false, so clamp would hand it back
  // unchanged and it would reach the integer conversion.
  if (std::isnan(value)) return 0;
  return to_shim_int(std::round(std::clamp(value, 0.0, 1.0) * 1000));
}

// Tells vector icons from other image bytes for both creation and update. Null bytes count as no
// icon, and so do bytes that give no description.
std::optional<std::string> icon_description_of(const std::shared_ptr<const std::vector<std::uint8_t>>& bytes) {
  if (!bytes) return std::nullopt;
  return icon_document_description(*bytes);
}

// Picks a native constructor by the kind of source. Named images and vector icons take the tint
// while they are made; raster data and cached images are recoloured afterwards, which tint_now
// keeps track of.
ElementHandle* create_image(const ImageProps& props) {
  const std::int32_t scaling = props.content_mode;
  ElementHandle* element = nullptr;
  bool tint_now = false;
  std::visit(
      [&](const auto& source) {
        using T = std::decay_t<decltype(source)>;
        if constexpr (std::is_same_v<T, ImageUpdate::Path>) {
          element = create_named_image(source.path, scaling, props.tint, props.template_image != 0);
        } else if constexpr (std::is_same_v<T, ImageUpdate::Bytes>) {
          if (const std::optional<std::string> icon = icon_description_of(source.bytes)) {
            // The flags combine two bits: 2 for a template image and 1 for a tint being present,
            // so a tinted template passes 3. The tint bit is needed because the packed colour
            // alone cannot say that there was none.
            element = orv_xaml_vector_icon_new(icon->c_str(), scaling, pack_optional_argb(props.tint),
                                               (props.template_image != 0 ? 2 : 0) + (props.tint ? 1 : 0));
            // Returning here leaves tint_now false, as the icon already has its tint. A null icon
            // falls through, and the same bytes are tried as raster data.
            if (element != nullptr) return;
          }
          // The native call takes a 32-bit signed length. Null bytes, or more than INT32_MAX of
          // them, are passed as a null pointer with length 0, so the narrowing cast never sees a
          // size it cannot hold.
          const bool fits = source.bytes && source.bytes->size() <= static_cast<std::size_t>(INT32_MAX);
          element = orv_xaml_image_new_data(fits ? source.bytes->data() : nullptr,
                                            fits ? static_cast<std::int32_t>(source.bytes->size()) : 0,
                                            scaling);
          tint_now = true;
        } else {
          element = orv_xaml_image_new_cached(source.image, scaling);
          tint_now = true;
        }
      },
      props.source);
  // Runs after the visit, for raster and cached sources alone, and skips an element that could not
  // be made.
  if (tint_now && props.tint && element != nullptr)
    orv_xaml_image_view_set_recolor(element, pack_argb(*props.tint), 1);
  return element;
}

// Changes the tint or the source in place, keeping the element. A new source does not touch the
// recorded tint.
void update_image(ElementHandle* element, const ImageUpdate& update) {
  std::visit(
      [&](const auto& change) {
        using T = std::decay_t<decltype(change)>;
        if constexpr (std::is_same_v<T, ImageUpdate::Tint>) {
          // The flag tells the view whether the colour counts, so a change without a colour
          // switches recolouring off. The tint is then noted again, as it was at creation.
          orv_xaml_image_view_set_recolor(element, pack_optional_argb(change.color), change.color ? 1 : 0);
          note_image_tint(element, change.color);
        } else if constexpr (std::is_same_v<T, ImageUpdate::Path>) {
          // A path may name a vector icon, which is asked first. Any other path is resolved to the
          // text of an image source.
          if (const std::optional<std::string> vector = vector_icon_text(change.path)) {
            orv_xaml_image_view_set_vector(element, to_shim_text(*vector).c_str());
          } else {
            orv_xaml_image_view_set_source(element, to_shim_text(image_path_text(change.path)).c_str());
          }
        } else if constexpr (std::is_same_v<T, ImageUpdate::Bytes>) {
          // The same order as at creation: icon first, then raster data within the 32-bit length.
          // If neither fits, no call is made and the view keeps the image it has.
          if (const std::optional<std::string> icon = icon_description_of(change.bytes))
            orv_xaml_image_view_set_vector(element, icon->c_str());
          else if (change.bytes && change.bytes->size() <= static_cast<std::size_t>(INT32_MAX))
            orv_xaml_image_view_set_data(element, change.bytes->data(),
                                         static_cast<std::int32_t>(change.bytes->size()));
        } else {
          orv_xaml_image_view_set_cached(element, change.image);
        }
      },
      update.change);
}

// The two changes match the two controls made for this kind: a bar when the node had a value at
// creation, and a spinner when it had none.
void update_progress(ElementHandle* element, const ProgressUpdate& update) {
  std::visit(
      [&](const auto& change) {
        using T = std::decay_t<decltype(change)>;
        if constexpr (std::is_same_v<T, ProgressUpdate::Value>) {
          orv_xaml_progress_set_value(element, progress_thousandths(change.value));
        } else if constexpr (std::is_same_v<T, ProgressUpdate::Active>) {
          orv_spinner_xaml_set_active(element, change.active ? 1 : 0);
        }
      },
      update.change);
}

// Null properties are allowed and mean a default ScrollProps.
ElementHandle* create_scroll(const ScrollProps* props, ContextWord context) {
  const ScrollProps config = props ? *props : ScrollProps{};
  ElementHandle* content = nullptr;
  // The native call returns the scroll view and fills in its inner content element. The pair is
  // recorded so that the content can be found from the scroll view.
  ElementHandle* scroll = orv_xaml_scroll_new(&content, config.axis == 1 ? 1 : 0);
  if (content != nullptr)
    winui_state().scroll_contents.borrow_mut("scroll contents already borrowed")->insert_or_assign(scroll, content);
  // Paging by the viewport (1) or by the interval (2). A view without a
  // zoom range passes no zoom limits: any limit above 0 turns zooming on,
  // and with it scrolling along both axes.
  const auto snap = static_cast<std::int32_t>(config.snap_mode <= 2 ? config.snap_mode : 0);
  // Bit 0 of zoom_present alone decides whether the two zoom limits are read.
  const bool zoom = (config.zoom_present & 1) != 0;
  // The interval is passed just for snap mode 2, and 0 otherwise. A snap_mode above 2 has already
  // become 0, so a mode of 5 scrolls without snapping.
  orv_xaml_scroll_configure(scroll, context, config.hide_indicators ? 1 : 0, snap,
                            snap == 2 ? config.snap_interval : 0.0, zoom ? config.min_zoom : 0.0,
                            zoom ? config.max_zoom : 0.0, config.report_offsets ? 1 : 0,
                            config.report_phases ? 1 : 0, on_scroll);
  return scroll;
}

// Hidden until shown. A half-height cover is laid out over the window's
// lower half; a sheet or a dismissable cover closes on Escape. Shown, it
// takes the pointer over all it covers, its empty part too: its background
// takes none, and a click there would press a control the user cannot see.
// It is modal: while it shows, the keyboard and the pointer reach nothing
// behind it, and the focus it took goes back when it hides.
ElementHandle* create_cover(const CoverProps* props, ContextWord context) {
  ElementHandle* cover = orv_xaml_container_new();
  orv_xaml_set_visible(cover, 0);
  orv_xaml_hit_testable(cover);
  orv_xaml_set_modal(cover, 1);
  // Recorded before the null check below, so a cover without properties can still be shown and
  // hidden with its node's context.
  winui_state().cover_nodes.borrow_mut("cover nodes already borrowed")->insert_or_assign(cover, context);
  if (props == nullptr) return cover;
  if (props->half_height) {
    note_half_cover(cover);
  } else if (props->sheet || props->dismissable) {
    orv_xaml_cover_escape(cover, context, on_cover_escape);
  }
  return cover;
}

}  // namespace

// Puts the kind between angle brackets, so a kind named orv.sample reads as that name in brackets.
// The label is created with wrapping on, so a long name can break over lines.
ElementHandle* placeholder_label(std::string_view kind) {
  const std::string text = "\u27E8" + std::string(kind) + "\u27E9";
  return orv_xaml_label_new(to_shim_text(text).c_str(), 1);
}

// Wraps make_view because that function returns from several places. The clean-up after it thus
// runs whichever path made the element.
orv_core::NativeHandle WinuiBackend::create_view(std::string_view kind, const orv_core::AnyValue& props,
                                                 std::uint64_t context) {
  // The element has to exist before closed_roots is cleaned, since its address is what is looked
  // up. A new element can be given the address of a freed one, and a stale entry would then mark
  // it as closed.
  const orv_core::NativeHandle view = make_view(kind, props, context);
  std::erase(closed_roots, element_of(view));  // a new element where a closed root was
  return view;
}

// Goes through the built-in kinds in order, then the registered renderers, then the fallback. A
// branch that sets element goes on to the shared loaded step, while a direct return skips it. As
// built-in names are tested first, a renderer registered under one of them is not reached.
orv_core::NativeHandle WinuiBackend::make_view(std::string_view kind, const orv_core::AnyValue& props,
                                               std::uint64_t context) {
  WinuiState& state = winui_state();
  // Kinds that need properties of their own type show the placeholder
  // without them, and take no further steps.
  const auto placeholder = [&] {
    orv_spec::note_missing_renderer(kind, "xaml");
    return handle_of(placeholder_label(kind));
  };
  ElementHandle* element = nullptr;
  // Runs a creator if the properties hold the wanted type and reports whether they did. The
  // type_identity argument carries that type, because a lambda's template parameter is awkward to
  // name at the call.
  const auto make = [&]<class Props>(std::type_identity<Props>, auto create) {
    const auto* typed = props.get_if<Props>();
    if (typed != nullptr) element = create(*typed, context);
    return typed != nullptr;
  };
  if (kind == "orv.container") {
    element = orv_xaml_container_new();
    // Properties are optional here: without them the container stays plain and no placeholder is
    // shown.
    if (const auto* container = props.get_if<ContainerProps>())
      apply_container_mode(element, surface_from_props(*container));
  } else if (kind == "orv.label") {
    if (!make(std::type_identity<LabelProps>{}, create_label)) return placeholder();
  } else if (kind == "orv.button") {
    if (!make(std::type_identity<ButtonProps>{}, create_button)) return placeholder();
  } else if (kind == "orv.toggle") {
    if (!make(std::type_identity<ToggleProps>{}, create_toggle)) return placeholder();
  } else if (kind == "orv.slider") {
    if (!make(std::type_identity<SliderProps>{}, create_slider)) return placeholder();
  } else if (kind == "orv.text_field") {
    if (!make(std::type_identity<TextFieldProps>{}, create_text_field)) return placeholder();
  } else if (kind == "orv.picker") {
    if (!make(std::type_identity<PickerProps>{}, create_picker)) return placeholder();
  } else if (kind == "orv.text_area") {
    if (!make(std::type_identity<TextAreaProps>{}, create_text_area)) return placeholder();
  } else if (kind == "orv.nav") {
    if (!make(std::type_identity<NavProps>{}, create_nav)) return placeholder();
  } else if (kind == "orv.nav_menu") {
    // This kind accepts two property types: a bare selection, or full items with the selection
    // inside.
    if (const auto* selection = props.get_if<NavMenuProps>()) {
      // A menu created with its selection alone gets its rows by update.
      NavMenuItems items;
      // The selection is narrowed to 32 bits just when it lies in 0 to UINT32_MAX. Both -1 and
      // 4294967296 leave items.selected as it was default-made.
      if (selection->selected && *selection->selected >= 0 && *selection->selected <= UINT32_MAX)
        items.selected = static_cast<std::uint32_t>(*selection->selected);
      element = create_nav_menu(items, context);
    } else if (!make(std::type_identity<NavMenuItems>{}, create_nav_menu)) {
      return placeholder();
    }
  } else if (kind == "orv.inspector") {
    const auto* inspector = props.get_if<InspectorProps>();
    element = create_inspector(inspector ? *inspector : InspectorProps{}, context);
  } else if (kind == "orv.inspector_pane") {
    const auto* pane = props.get_if<InspectorPaneProps>();
    element = create_inspector_pane(pane ? *pane : InspectorPaneProps{}, context);
  } else if (kind == "orv.divider") {
    const auto* divider = props.get_if<DividerProps>();
    // Missing properties are noted, yet a horizontal divider is still made and the shared steps
    // still follow, unlike the kinds that return a placeholder.
    if (divider == nullptr) orv_spec::note_missing_renderer(kind, "xaml");
    element = orv_xaml_divider_new(divider && divider->vertical ? 1 : 0);
    orv_xaml_set_passthrough(element);
  } else if (kind == "orv.progress") {
    const auto* progress = props.get_if<ProgressProps>();
    if (progress == nullptr) return placeholder();
    // The absence of a value selects the spinner, so a bar at zero needs a value of 0 and not an
    // empty one.
    if (!progress->value)  // an activity indicator has no loaded step
      return handle_of(orv_spinner_xaml_new(progress->large ? 1 : 0, progress->active ? 1 : 0));
    element = orv_xaml_progress_new(1, progress_thousandths(*progress->value));
  } else if (kind == "orv.image") {
    const auto* image = props.get_if<ImageProps>();
    if (image == nullptr) return placeholder();
    element = create_image(*image);
    orv_xaml_set_passthrough(element);
    // Creation and tint updates both note the tint, so the record follows the element from the
    // start, an absent tint included.
    note_image_tint(element, image->tint);
  } else if (kind == "orv.scroll") {
    element = create_scroll(props.get_if<ScrollProps>(), context);
  } else if (kind == "orv.cover") {
    element = create_cover(props.get_if<CoverProps>(), context);
    if (!props.is<CoverProps>()) orv_spec::note_missing_renderer(kind, "xaml");
  } else if (kind == "orv.list") {
    const auto* list = props.get_if<orv_core::list::ListProps>();
    if (list == nullptr) return placeholder();
    // The pending navigation is taken before the list is created, and the tree branch below keeps
    // the same order.
    take_pending_nav_for_collection();
    element = create_native_list(*list, context);
    // Creation itself can also fail. A null element becomes the placeholder instead of reaching
    // the loaded step.
    if (element == nullptr) return placeholder();
  } else if (kind == "orv.tree") {
    const auto* tree = props.get_if<orv_core::list::TreeProps>();
    if (tree == nullptr) return placeholder();
    take_pending_nav_for_collection();
    element = create_native_tree(*tree, context);
    if (element == nullptr) return placeholder();
  } else if (kind == "orv.nav_page") {
    element = orv_xaml_container_new();
    // Records which node each page element stands for. A page starts as a plain container and its
    // properties are not read.
    state.nav_pages.borrow_mut("navigation pages already borrowed")->insert_or_assign(element, context);
  } else if (kind == "orv.canvas") {
    element = orv_xaml_canvas_new(context, handles_keys, wants_text, on_key);
    orv_xaml_enable_focus(element, context, on_focus);
    state.canvases.borrow_mut("canvases already borrowed")->insert(element);
  } else if (const auto renderer = renderers_.find(kind); renderer != renderers_.end()) {
    return renderer->second.create(props, context);  // the renderer takes every step itself
  } else {
    // For an unknown kind the label is assigned, not returned, so unlike the placeholder lambda it
    // still gets the loaded callback below.
    orv_spec::note_missing_renderer(kind, "xaml");
    element = placeholder_label(kind);
  }
  // The one place where elements that reach the end get their loaded callback. A new branch that
  // returns early has to do without it or attach it itself.
  orv_xaml_on_control_loaded(element, context, on_control_loaded);
  return handle_of(element);
}

// Applies an update by kind, then by the type held in the update. An update of a type the kind
// does not expect changes nothing on the element. Tree rows and containers return early; the
// others end at the theme match on the last line.
void WinuiBackend::update_view(orv_core::NativeHandle view, std::string_view kind,
                               const orv_core::AnyValue& update, const orv_core::Animation& animation) {
  ElementHandle* element = element_of(view);
  // A tree-row update names the tree's element whatever kind it is sent with.
  if (const auto* rows = update.get_if<orv_core::list::TreeUpdate>()) {
    // Returning here means the kind is not looked at, and the theme match at the end is not run
    // for tree rows.
    apply_tree_update(element, *rows);
    return;
  }
  if (kind == "orv.label") {
    if (const auto* change = update.get_if<LabelUpdate>()) {
      // kNoNode stands for a label that was never recorded. The lookup sits in its own block so
      // the borrow of label_nodes is over before update_label starts.
      ContextWord context = kNoNode;
      {
        const auto labels = winui_state().label_nodes.borrow("label nodes already borrowed");
        if (const auto it = labels->find(element); it != labels->end()) context = it->second;
      }
      update_label(element, context, *change);
    }
  } else if (kind == "orv.container") {
    // Its colours are set in its window's palette already: setting them
    // again would cut short a colour that animates.
    if (const auto* change = update.get_if<ContainerUpdate>()) update_container(element, *change, animation);
    return;
  } else if (kind == "orv.button") {
    if (const auto* change = update.get_if<ButtonUpdate>()) update_button(element, *change);
  } else if (kind == "orv.cover") {
    if (const auto* change = update.get_if<CoverUpdate>()) {
      // Covers find their node the same way as labels, with the borrow released before cover_show
      // or cover_hide is called.
      ContextWord context = kNoNode;
      {
        const auto covers = winui_state().cover_nodes.borrow("cover nodes already borrowed");
        if (const auto it = covers->find(element); it != covers->end()) context = it->second;
      }
      if (const auto* show = std::get_if<CoverUpdate::Show>(&change->change)) {
        // The overlay layer is looked up on the first show and kept. With no main window it stays
        // null, and the next show tries again.
        if (overlay_layer == nullptr && main_window != nullptr) overlay_layer = orv_xaml_window_content(main_window);
        // The cover is sized to the main window's content. Without a main window the size stored
        // in the shared state is used.
        cover_show(overlay_layer, element, context, show->background,
                   main_window ? window_content_size(main_window)
                               : *winui_state().content_size.borrow("content size already borrowed"));
        // Built apart, its content now shows in the window.
        match_window_theme(element, true);
      } else if (std::holds_alternative<CoverUpdate::Hide>(change->change)) {
        cover_hide(element, context);
      }  // the shield is not drawn by this backend
    }
  } else if (kind == "orv.text_area") {
    if (const auto* change = update.get_if<TextAreaUpdate>()) update_text_area(element, *change);
  } else if (kind == "orv.image") {
    if (const auto* change = update.get_if<ImageUpdate>()) update_image(element, *change);
  } else if (kind == "orv.progress") {
    if (const auto* change = update.get_if<ProgressUpdate>()) update_progress(element, *change);
  } else if (kind == "orv.scroll") {
    if (const auto* change = update.get_if<ScrollUpdate>())
      orv_xaml_scroll_to_zoom(element, change->zoom, change->flag ? 1 : 0);
  } else if (kind == "orv.toggle") {
    if (const auto* change = update.get_if<orv_core::tree::ToggleUpdate>()) update_toggle(element, *change);
  } else if (kind == "orv.slider") {
    if (const auto* change = update.get_if<orv_core::tree::SliderUpdate>()) update_slider(element, *change);
  } else if (kind == "orv.text_field") {
    if (const auto* change = update.get_if<orv_core::tree::TextFieldUpdate>()) update_text_field(element, *change);
  } else if (kind == "orv.picker") {
    if (const auto* change = update.get_if<orv_core::tree::PickerUpdate>()) update_picker(element, *change);
  } else if (kind == "orv.nav") {
    // A navigation element takes two separate update types. Showing or hiding the tabs is tested
    // first and is handled by one native call.
    if (const auto* tabs = update.get_if<orv_core::tree::NavTabsVisible>()) {
      orv_xaml_doc_tabs_show(element, tabs->shown ? 1 : 0);
    } else if (const auto* change = update.get_if<orv_core::tree::NavUpdate>()) {
      update_nav(element, *change);
    }
  } else if (kind == "orv.nav_menu") {
    if (const auto* change = update.get_if<orv_core::tree::NavMenuUpdate>()) update_nav_menu(element, *change);
  } else if (kind == "orv.list") {
    if (const auto* change = update.get_if<orv_core::list::ListUpdate>()) apply_list_update(element, *change);
  } else if (kind == "orv.inspector") {
    if (const auto* change = update.get_if<orv_core::tree::InspectorUpdate>())
      orv_xaml_inspector_set_open(element, change->open ? 1 : 0);
  } else if (!renderers_.empty()) {
    // A registered renderer may come without an update function, which is checked before the call.
    // It receives the view handle and the untyped update, so it has to find its own element and
    // type.
    if (const auto renderer = renderers_.find(kind); renderer != renderers_.end() && renderer->second.update)
      renderer->second.update(view, update);
  }
  // Runs after the change, so parts the update has just made or replaced are matched as well.
  match_window_theme(element, false);
}

}  // namespace orv_toolkit_winui
