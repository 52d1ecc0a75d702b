/*
 * Builds push buttons and keeps their look consistent while content, style kind and selection
 * change independently. Four side tables keyed by element remember what the element's properties
 * alone cannot tell: icon-only content, transparent kind, kind 3's colours and the selected flag.
 * Setting content or a style updates its tables first and then recomputes the padding, which
 * depends on both. Selection paints over the current style, and deselecting rebuilds that style's
 * brushes from the tables.
 */
#include "buttons.hpp"

#include <string>
#include <utility>

#include "control_names.hpp"
#include "elements.hpp"
#include "island.hpp"
#include "item_icons.hpp"
#include "orv/ui/brush.hpp"
#include "orv/ui/resources.hpp"
#include "records.hpp"
#include "utilities.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

constexpr double kIconSpacing = 6;
constexpr double kIconOnlyPadding = 3;

SideTable<bool> icon_only_buttons;
SideTable<bool> transparent_buttons;
SideTable<bool> selected_buttons;
// Background first, text second, both ARGB. An entry exists only while the button has kind 3, so
// it never coexists with one in transparent_buttons.
SideTable<std::pair<uint32_t, uint32_t>> button_colors;

Element* button_of(ElementHandle* handle) { return element_of_kind(handle, Kind::button); }

orv_ui::BrushRef transparent() { return orv_ui::solid(orv_ui::kTransparent); }

Ref<Element> text_block(const char* text) {
  Ref<Element> block = create_element(Kind::text_block);
  block->set(Prop::text, std::string(text ? text : ""));
  return block;
}

void set_content(Element& button, Ref<Element> content) {
  if (auto set = button.set_child(std::move(content)); !set) fail(set.error());
}

// Switching off erases the key only if the button's own dictionary holds it; that dictionary can
// be null.
void set_state_override(Element& button, const char* key, bool on) {
  if (on) button.resources().set(key, transparent());
  else if (const orv_ui::ResourceDictionary* own = button.own_resources(); own && own->own(key))
    button.resources().erase(key);
}

// Needs both flags, so it has to run after either table changes. A transparent button showing only
// its icon gets 3 on each side; any other combination falls back to the default padding.
void refresh_button_padding(Element& button) {
  if (transparent_buttons.find(&button) && icon_only_buttons.find(&button))
    button.set(Prop::padding, orv_ui::Thickness::uniform(kIconOnlyPadding));
  else button.clear(Prop::padding);
}

// A brush from the application's resources in the button's theme.
orv_ui::BrushRef application_brush(const Element& button, const char* key) {
  // Null when the key is missing or holds something other than a brush.
  auto found = orv_ui::application_resources().lookup(key, orv_ui::theme_name(button.actual_theme()));
  if (!found) return nullptr;
  auto* brush = std::get_if<orv_ui::BrushRef>(&*found);
  return brush ? *brush : nullptr;
}

void apply_selected_look(Element& button, bool selected) {
  // Each brush is set only if the application defines it; otherwise that property keeps what the
  // style gave it.
  if (selected) {
    // Theme references, so the look follows theme switches.
    if (application_brush(button, "SystemControlHighlightAccentBrush"))
      button.set(Prop::background, orv_ui::ThemeKey{"SystemControlHighlightAccentBrush"});
    if (application_brush(button, "SystemControlHighlightAltChromeWhiteBrush"))
      button.set(Prop::foreground, orv_ui::ThemeKey{"SystemControlHighlightAltChromeWhiteBrush"});
    return;
  }
  // Clearing uncovers the look of a standard or accent button; kinds 3, 4 and 5 had local brushes,
  // which are put back from the tables.
  button.clear(Prop::background);
  button.clear(Prop::foreground);
  if (auto* colors = button_colors.find(&button)) {
    button.set(Prop::background, brush_from_argb(colors->first));
    button.set(Prop::foreground, brush_from_argb(colors->second));
  } else if (transparent_buttons.find(&button)) {
    button.set(Prop::background, transparent());
  }
}

// The application's accent button style: its look is drawn from the
// "AccentButton…" state resources.
orv_ui::StyleRef accent_button_style() {
  static const orv_ui::StyleRef style = [] {
    auto s = std::make_shared<orv_ui::Style>();
    s->setters.push_back({Prop::foreground, orv_ui::ThemeKey{"AccentButtonForeground"}});
    s->resource_prefix = "AccentButton";
    return s;
  }();
  return style;
}

}  // namespace

const bool* button_selected_flag(ElementKey button) { return selected_buttons.find(button); }

ElementHandle* button_new(const char* label, uint64_t ctx, OrvXamlCallback on_click) {
  Ref<Element> button = create_element(Kind::button);
  set_content(*button, text_block(label));
  button->add_handler(orv_ui::Event::click, [ctx, on_click](Element&, orv_ui::EventArgs&) {
    if (on_click) on_click(ctx);
  });
  return new_handle(std::move(button));
}

int32_t button_set_content(ElementHandle* handle, const char* label, const char* glyph, const char* image_name,
                           const char* vector_icon, uint8_t icon_only) {
  Element* button = button_of(handle);
  if (!button) return 0;
  Ref<Element> icon = icon_from_spec(glyph, image_name, vector_icon);
  Ref<Element> panel = create_element(Kind::stack_panel);
  panel->set(Prop::orientation, orv_ui::enum_value(orv_ui::Orientation::horizontal));
  panel->set(Prop::spacing, kIconSpacing);
  if (icon)
    if (auto added = panel->append_child(icon); !added) fail(added.error());
  // Without a usable icon the label is shown even if icon_only is set, so the button is never left
  // empty.
  bool shows_icon_only = icon_only && icon;
  if (!shows_icon_only)
    if (auto added = panel->append_child(text_block(label)); !added) fail(added.error());
  set_content(*button, panel);
  if (shows_icon_only) icon_only_buttons[button] = true;
  else icon_only_buttons.erase(button);
  refresh_button_padding(*button);
  // A name given explicitly wins over the label.
  if (!handle->explicit_name) set_automation_name(button, label ? label : "");
  // The tooltip carries the label only while it is hidden; null is passed when the label is
  // visible.
  set_tooltip(handle, shows_icon_only ? label : nullptr);
  return 0;
}

void button_set_text(ElementHandle* handle, const char* text) {
  Element* button = button_of(handle);
  if (!button) return;
  set_content(*button, text_block(text));
  // Plain text replaces any icon, so the narrow icon padding must go too.
  icon_only_buttons.erase(button);
  refresh_button_padding(*button);
}

void button_set_style(ElementHandle* handle, int32_t kind, uint32_t color1, uint32_t color2) {
  Element* button = button_of(handle);
  if (!button) return;
  // Everything the previous kind set is undone first, because the branches below only add. Going
  // from 3 to 0, for example, runs none of them and leaves the default look.
  button->clear(Prop::background);
  button->clear(Prop::foreground);
  button->clear(Prop::border_brush);
  button->set_style(nullptr);
  button_colors.erase(button);
  transparent_buttons.erase(button);
  // Kinds 4 and 5 share the disabled and border overrides; only 5 also hides the background when
  // hovered or pressed.
  bool transparent_kind = kind == 4 || kind == 5;
  for (const char* key : {"ButtonBackgroundDisabled", "ButtonBorderBrushDisabled", "ButtonBorderBrushPointerOver",
                          "ButtonBorderBrushPressed"})
    set_state_override(*button, key, transparent_kind);
  set_state_override(*button, "ButtonBackgroundPointerOver", kind == 5);
  set_state_override(*button, "ButtonBackgroundPressed", kind == 5);
  if (transparent_kind) {
    transparent_buttons[button] = true;
    button->set(Prop::background, transparent());
    button->set(Prop::border_brush, transparent());
  }
  refresh_button_padding(*button);
  // Without the application's accent style, kind 2 looks standard.
  if (kind == 2 && orv_ui::application_resources().lookup("AccentButtonStyle", "Light"))
    button->set_style(accent_button_style());
  if (kind == 3) {
    button_colors[button] = {color1, color2};
    button->set(Prop::background, brush_from_argb(color1));
    button->set(Prop::foreground, brush_from_argb(color2));
  }
  // Comes last because the steps above replaced the selected brushes. The tables already describe
  // the new kind, so a later deselect restores it.
  if (bool* selected = selected_buttons.find(button); selected && *selected) apply_selected_look(*button, true);
}

void button_set_selected(ElementHandle* handle, int32_t selected) {
  Element* e = element_of(handle);
  if (!e) return;
  // False is stored as well, so button_selected_flag returns a non-null pointer after a deselect.
  selected_buttons[e] = selected != 0;
  if (Element* button = button_of(handle)) apply_selected_look(*button, selected != 0);
}

}  // namespace orv_toolkit_xaml_sys::shim
