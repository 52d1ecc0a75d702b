/*
 * Resolves theme colours and keeps native elements in step with the theme. The apply functions
 * colour an element at once and, for colours that follow the theme, store a closure under the
 * element and aspect; a fixed colour removes that closure instead. A theme change replays the
 * stored closures with a palette chosen by each element's window. Closures are run and released
 * outside the borrow of their table, since they may reach back into it.
 */
#include "orv/toolkit_winui/theme_colors.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "orv/spec/styled_text_colors.hpp"
#include "orv/toolkit_winui/native_lists.hpp"
#include "orv/toolkit_winui/navigation_hosting.hpp"

namespace orv_toolkit_winui {
namespace {

using orv_geometry::Rgba;

// One palette role: theme resource keys to ask the shim for, and fixed light and dark colours for
// when none of them is found.
struct SystemColor {
  // Tried in order; null: none. Plain C strings, so that building a palette
  // (on every frame of a list's scroll in a window of the other theme)
  // allocates nothing.
  std::array<const char*, 2> keys;
  // Scales the alpha of a colour found by key. The fixed colours carry their own alpha and are not
  // scaled.
  double alpha_factor;
  std::uint32_t light;
  double light_alpha;
  std::uint32_t dark;
  double dark_alpha;
};

// Indexed by role number, so the order of the rows is part of the contract: moving one changes
// what a role means.
constexpr std::array<SystemColor, 16> kSystemColors{{
    {{"AccentFillColorDefaultBrush", nullptr}, 1, 0x0A66FF, 1, 0x3F83FF, 1},
    {{"TextFillColorPrimaryBrush", nullptr}, 1, 0x1D1D1F, 1, 0xF5F5F7, 1},
    {{"TextFillColorSecondaryBrush", nullptr}, 1, 0x6E6E73, 1, 0x98989D, 1},
    {{"SolidBackgroundFillColorBaseBrush", nullptr}, 1, 0xFFFFFF, 1, 0x1E1E20, 1},
    {{"CardBackgroundFillColorDefaultBrush", nullptr}, 1, 0xF3F2F7, 1, 0x2C2C2E, 1},
    {{"TextFillColorTertiaryBrush", nullptr}, 1, 0x3C3C43, 0.3, 0xEBEBF5, 0.3},
    {{"TextControlPlaceholderForeground", "TextFillColorSecondaryBrush"}, 1, 0x3C3C43, 0.3, 0xEBEBF5, 0.3},
    {{"HyperlinkForeground", "AccentTextFillColorPrimaryBrush"}, 1, 0x0066CC, 1, 0x4DA3FF, 1},
    {{"DividerStrokeColorDefaultBrush", nullptr}, 1, 0x3C3C43, 0.29, 0x545458, 0.6},
    {{"ControlFillColorDefaultBrush", nullptr}, 1, 0x787880, 0.2, 0x787880, 0.36},
    {{"SolidBackgroundFillColorBaseBrush", nullptr}, 1, 0xF2F2F7, 1, 0x161618, 1},
    {{"SolidBackgroundFillColorTertiaryBrush", nullptr}, 1, 0xFFFFFF, 1, 0x3A3A3C, 1},
    {{"TextControlSelectionHighlightColor", "AccentFillColorDefaultBrush"}, 0.35, 0x0A66FF, 0.25, 0x3F83FF, 0.35},
    {{"SystemFillColorCriticalBrush", nullptr}, 1, 0xFF3B30, 1, 0xFF453A, 1},
    {{"SystemFillColorSuccessBrush", nullptr}, 1, 0x34C759, 1, 0x30D158, 1},
    {{"SystemFillColorCautionBrush", nullptr}, 1, 0xFF9500, 1, 0xFF9F0A, 1},
}};


// Clamps to 0 to 1 and truncates: 0.5 gives 127, and only 1.0 or more gives 255.
std::uint32_t channel_byte(double value) {
  if (!(value > 0)) return 0;  // NaN too
  return static_cast<std::uint32_t>(std::min(value, 1.0) * 255);
}

// Ignores the top byte; a caller with an ARGB word works out the alpha itself.
Rgba from_rgb(std::uint32_t rgb, double alpha) {
  return Rgba{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

// Shared and immutable, so the lists of records taken before a replay copy a pointer rather than
// the closure.
template <class F>
ThemeApplier applier(F&& body) {
  return std::make_shared<const std::function<void(ElementHandle*, const orv_spec::ThemePalette&)>>(
      std::forward<F>(body));
}

}  // namespace

// Alpha goes in the top byte: opaque red becomes 0xFFFF0000.
std::uint32_t pack_argb(const Rgba& color) {
  return channel_byte(color.a) << 24 | channel_byte(color.r) << 16 | channel_byte(color.g) << 8 |
         channel_byte(color.b);
}

std::uint32_t pack_argb(const orv_spec::ColorRef& color) { return pack_argb(color.resolve_current()); }

// No colour packs to 0, the same word as fully transparent black.
std::uint32_t pack_optional_argb(const std::optional<orv_spec::ColorRef>& color) {
  return color ? pack_argb(*color) : 0;
}

Rgba system_color(std::uint8_t role, bool dark) {
  // at() throws for a role beyond the table instead of reading past it.
  const SystemColor& entry = kSystemColors.at(role);
  for (const char* key : entry.keys) {
    if (key == nullptr) continue;
    std::uint32_t word = 0;
    if (orv_xaml_theme_color(key, dark ? 1 : 0, &word) != 0) {
      // The theme's own alpha is kept and scaled: an alpha byte of 0x80 with a factor of 0.35
      // gives 0.35 * 128 / 255, about 0.176.
      Rgba color = from_rgb(word, entry.alpha_factor * ((word >> 24) & 0xFF) / 255.0);
      return color;
    }
  }
  return dark ? from_rgb(entry.dark, entry.dark_alpha) : from_rgb(entry.light, entry.light_alpha);
}

orv_spec::ThemePalette system_palette(bool dark) {
  orv_spec::ThemePalette palette;
  // The palette must not have more colours than the table has rows, or system_color throws.
  for (std::uint8_t role = 0; role < palette.colors.size(); ++role)
    palette.colors[role] = system_color(role, dark);
  palette.is_dark = dark;
  return palette;
}

// There is one slot per element and aspect, so a newer closure replaces the older one and a theme
// change applies just the latest.
void theme_note(ElementHandle* element, ThemeAspect aspect, ThemeApplier applier) {
  ThemeApplier replaced;
  {
    auto appliers = winui_state().theme_appliers.borrow_mut("theme appliers already borrowed");
    ThemeApplier& slot = (*appliers)[ElementAspect{element, static_cast<std::uint8_t>(aspect)}];
    replaced = std::exchange(slot, std::move(applier));
  }
  // The replaced closure is released after the registry is.
}

void theme_forget(ElementHandle* element, ThemeAspect aspect) {
  // Declared outside the block so that the closure is destroyed after the borrow has ended.
  ThemeApplier removed;
  {
    auto appliers = winui_state().theme_appliers.borrow_mut("theme appliers already borrowed");
    const auto it = appliers->find(ElementAspect{element, static_cast<std::uint8_t>(aspect)});
    if (it == appliers->end()) return;
    removed = std::move(it->second);
    appliers->erase(it);
  }
}

void theme_forget_all(ElementHandle* element) {
  // ImageTint is taken as the last aspect, here and in match_window_theme; an aspect added after
  // it would be passed over by both loops.
  for (std::uint8_t aspect = 0; aspect <= static_cast<std::uint8_t>(ThemeAspect::ImageTint); ++aspect)
    theme_forget(element, static_cast<ThemeAspect>(aspect));
}

// Paints with the current palette now. With record set, the colour reference itself is stored and
// resolved again for each later palette.
void apply_background(ElementHandle* element, bool record, const orv_spec::ColorRef& color) {
  orv_xaml_container_set_background(element, pack_argb(color));
  if (record) {
    theme_note(element, ThemeAspect::Fill,
               applier([color](ElementHandle* e, const orv_spec::ThemePalette& palette) {
                 orv_xaml_container_set_background(e, pack_argb(color.resolve(palette)));
               }));
  } else {
    // Without this an earlier theme colour would come back over the new one at the next theme
    // change.
    theme_forget(element, ThemeAspect::Fill);
  }
}

void apply_page_background(ElementHandle* element) {
  orv_xaml_cover_page(element);
  note_page_background(element);
}

// Uses the same Fill aspect as apply_background, so a page background and a recorded colour
// replace each other.
void note_page_background(ElementHandle* element) {
  theme_note(element, ThemeAspect::Fill,
             applier([](ElementHandle* e, const orv_spec::ThemePalette&) { orv_xaml_cover_page(e); }));
}

void apply_label_color(ElementHandle* element, const orv_spec::ColorRef& color) {
  orv_xaml_label_set_color(element, pack_argb(color));
  if (color.is_literal()) {
    theme_forget(element, ThemeAspect::LabelColor);
    return;
  }
  theme_note(element, ThemeAspect::LabelColor,
             applier([color](ElementHandle* e, const orv_spec::ThemePalette& palette) {
               orv_xaml_label_set_color(e, pack_argb(color.resolve(palette)));
             }));
}

// Records the tint without painting it; the image is recoloured when the record is replayed.
void note_image_tint(ElementHandle* element, const std::optional<orv_spec::ColorRef>& tint) {
  if (!follows_theme(tint)) {
    theme_forget(element, ThemeAspect::ImageTint);
    return;
  }
  theme_note(element, ThemeAspect::ImageTint,
             applier([tint = *tint](ElementHandle* e, const orv_spec::ThemePalette& palette) {
               orv_xaml_image_view_recolor(e, pack_argb(tint.resolve(palette)));
             }));
}

// Kinds not listed, such as 6 and 7, get the same result as 3.
std::int32_t shim_button_kind(std::uint8_t style_kind) {
  switch (style_kind) {
    case 0: case 1: case 2: return 3;
    case 3: return 0;
    case 4: return 1;
    case 5: return 2;
    case 8: return 4;
    default: return 0;
  }
}

// The text colour is derived from the resolved background, so both are worked out again for each
// palette. No background counts as transparent black.
void apply_button_style(ElementHandle* element, std::int32_t shim_kind,
                        const std::optional<orv_spec::ColorRef>& background) {
  const orv_spec::ColorRef color = background.value_or(orv_spec::ColorRef(Rgba{0, 0, 0, 0}));
  auto push = [shim_kind, color](ElementHandle* e, const orv_spec::ThemePalette& palette) {
    const Rgba resolved = color.resolve(palette);
    orv_xaml_button_set_style(e, shim_kind, pack_argb(resolved),
                              pack_argb(orv_spec::readable_text_color(resolved)));
  };
  // The same closure serves the first painting and the record, so the two cannot drift apart.
  push(element, orv_spec::theme_palette());
  if (color.is_literal()) {
    theme_forget(element, ThemeAspect::ButtonStyle);
  } else {
    theme_note(element, ThemeAspect::ButtonStyle, applier(push));
  }
}

namespace {

bool any_window_themed() { return !winui_state().themed_windows.borrow("themed windows already borrowed")->empty(); }

// The theme of the element's window when it is not the thread's palette's.
std::optional<bool> other_window_theme(ElementHandle* element) {
  if (element == nullptr) return std::nullopt;
  const bool dark = orv_xaml_element_window(element) != 0;
  if (dark == orv_spec::theme_palette().is_dark) return std::nullopt;
  return dark;
}

}  // namespace

orv_spec::ThemePalette window_palette(ElementHandle* element) {
  const std::optional<bool> dark = other_window_theme(element);
  return dark ? system_palette(*dark) : orv_spec::theme_palette();
}

// Skips the question to the shim when no window has a theme of its own.
orv_spec::ThemePalette shown_palette(ElementHandle* element) {
  return any_window_themed() ? window_palette(element) : orv_spec::theme_palette();
}

// Repaints an element, and on request what is below it, for a window whose theme differs from the
// thread's. It does nothing when they agree.
void match_window_theme(ElementHandle* element, bool with_children) {
  if (!any_window_themed()) return;
  WinuiState& state = winui_state();
  const std::optional<bool> dark = other_window_theme(element);
  if (!dark) return;
  std::vector<Element> elements{element};
  if (with_children) {
    const auto children = state.native_children.borrow("native children already borrowed");
    const auto scrolls = state.scroll_contents.borrow("scroll contents already borrowed");
    // The vector grows while it is walked, which makes this a breadth-first visit of the
    // descendants. Indexing is needed because an insertion can invalidate iterators and
    // references.
    for (std::size_t i = 0; i < elements.size(); ++i) {
      Element at = elements[i];
      // A scroll element's children are filed under its content, so the lookup switches to that.
      if (const auto content = scrolls->find(at); content != scrolls->end()) at = content->second;
      if (const auto it = children->find(at); it != children->end())
        elements.insert(elements.end(), it->second.begin(), it->second.end());
    }
  }
  // Copied out under the borrow and run after it, so a closure may note or forget records itself.
  std::vector<std::pair<Element, ThemeApplier>> records;
  {
    const auto appliers = state.theme_appliers.borrow("theme appliers already borrowed");
    for (Element e : elements)
      for (std::uint8_t aspect = 0; aspect <= static_cast<std::uint8_t>(ThemeAspect::ImageTint); ++aspect)
        if (const auto it = appliers->find(ElementAspect{e, aspect}); it != appliers->end() && it->second)
          records.emplace_back(e, it->second);
  }
  if (!records.empty()) {
    // Built only when there is something to repaint, since a palette takes a shim query for each
    // role.
    const orv_spec::ThemePalette palette = system_palette(*dark);
    for (const auto& [e, record] : records)
      if (*record) (*record)(e, palette);
  }
  for (Element e : elements) refresh_nav_menu_for_theme(e);
}

// Lists and navigation menus are refreshed first, as they need it even when no closure is
// recorded.
void winui_reapply_theme() {
  refresh_lists_for_theme();
  refresh_nav_menus_for_theme();
  const std::vector<std::pair<Element, ThemeApplier>> records = applier_snapshot();
  if (records.empty()) return;
  // Both palettes are built once up front, and each element takes the one matching its own window,
  // so windows of different themes are handled in one pass.
  const orv_spec::ThemePalette light = system_palette(false);
  const orv_spec::ThemePalette dark = system_palette(true);
  for (const auto& [element, record] : records) {
    if (!record || !*record) continue;
    (*record)(element, orv_xaml_element_window(element) != 0 ? dark : light);
  }
}

}  // namespace orv_toolkit_winui
