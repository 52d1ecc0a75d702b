/*
 * Keeps the application's named brushes, colours and style names, and answers lookups by key and
 * theme. One dictionary serves the whole program; it is seeded on first use, handed out by
 * reference and can be put back to its seeded state. A lookup walks a tree: a dictionary's own
 * values, its theme dictionaries, then the dictionaries merged into it. The seeded theme names and
 * the strings made from the Theme enum have to agree, or lookups fall through to the shared
 * defaults.
 */
#include "orv/ui/resources.hpp"

namespace orv_ui {
namespace {

// Deepest nesting a lookup follows, counting the starting dictionary as 0, so levels 0 to 11 are
// searched.
constexpr int kMaxDepth = 12;

void seed(ResourceDictionary& app) {
  auto& light = app.theme_dictionary("Light");
  auto& dark = app.theme_dictionary("Dark");
  // Writing both themes in one call keeps a key from existing in one and missing in the other. The
  // top byte is the alpha: 0xB3FFFFFF is white at 179/255, about 70 percent.
  auto both = [&](const char* key, std::uint32_t light_argb, std::uint32_t dark_argb) {
    light.set(key, solid(Color::argb(light_argb)));
    dark.set(key, solid(Color::argb(dark_argb)));
  };
  // Our own palette: a neutral light and dark theme with a blue accent.
  both("ApplicationPageBackgroundThemeBrush", 0xFFF3F3F3, 0xFF202020);
  both("CardBackgroundFillColorDefaultBrush", 0xB3FFFFFF, 0x0DFFFFFF);
  both("DividerStrokeColorDefaultBrush", 0x14000000, 0x15FFFFFF);
  both("TextFillColorPrimaryBrush", 0xE4000000, 0xFFFFFFFF);
  both("TextFillColorSecondaryBrush", 0x9E000000, 0xC5FFFFFF);
  both("SystemControlHighlightAccentBrush", 0xFF0067C0, 0xFF4CC2FF);
  both("SystemControlHighlightAltChromeWhiteBrush", 0xFFFFFFFF, 0xFFFFFFFF);
  both("SystemControlBackgroundChromeMediumLowBrush", 0xFFF2F2F2, 0xFF2B2B2B);
  both("SystemControlForegroundBaseHighBrush", 0xFF000000, 0xFFFFFFFF);
  both("ButtonBackground", 0xFFFBFBFB, 0xFF2D2D2D);
  both("ButtonBackgroundPointerOver", 0xFFF6F6F6, 0xFF323232);
  both("ButtonBackgroundPressed", 0xFFF0F0F0, 0xFF272727);
  both("ButtonBackgroundDisabled", 0xFFF5F5F5, 0xFF2A2A2A);
  both("ButtonForeground", 0xE4000000, 0xFFFFFFFF);
  both("ButtonForegroundPointerOver", 0xE4000000, 0xFFFFFFFF);
  both("ButtonForegroundPressed", 0x9E000000, 0xC5FFFFFF);
  both("ButtonForegroundDisabled", 0x5C000000, 0x5DFFFFFF);
  both("ButtonBorderBrush", 0xFFE5E5E5, 0xFF3A3A3A);
  both("ButtonBorderBrushPointerOver", 0xFFE5E5E5, 0xFF3A3A3A);
  both("ButtonBorderBrushPressed", 0xFFE5E5E5, 0xFF303030);
  both("ButtonBorderBrushDisabled", 0xFFEBEBEB, 0xFF303030);
  both("AccentButtonBackground", 0xFF0067C0, 0xFF4CC2FF);
  both("AccentButtonBackgroundPointerOver", 0xE60067C0, 0xE64CC2FF);
  both("AccentButtonBackgroundPressed", 0xCC0067C0, 0xCC4CC2FF);
  both("AccentButtonBackgroundDisabled", 0x37000000, 0x28FFFFFF);
  both("AccentButtonForeground", 0xFFFFFFFF, 0xFF000000);
  both("AccentButtonBorderBrush", 0x14FFFFFF, 0x14000000);
  both("AccentButtonBorderBrushPointerOver", 0x14FFFFFF, 0x14000000);
  both("AccentButtonBorderBrushPressed", 0x00000000, 0x00000000);
  both("AccentButtonBorderBrushDisabled", 0x00000000, 0x00000000);
  both("SystemControlHyperlinkTextBrush", 0xFF005FB8, 0xFF99EBFF);
  both("FocusStrokeColorOuterBrush", 0xE4000000, 0xFFFFFFFF);
  both("FocusStrokeColorInnerBrush", 0xB3FFFFFF, 0xB3000000);
  both("SubtleFillColorSecondaryBrush", 0x09000000, 0x0FFFFFFF);
  both("SubtleFillColorTertiaryBrush", 0x06000000, 0x0AFFFFFF);
  // The unfilled part of a slider or progress track: strong enough to show on
  // the page and on cards.
  both("SliderTrackFill", 0x72000000, 0x8BFFFFFF);
  // Searched after the requested theme, so these entries serve light and dark alike:
  // "SystemAccentColor" asked for with "Dark" misses there and is found here. They are plain
  // colours, not brushes like the entries above.
  auto& defaults = app.theme_dictionary("Default");
  defaults.set("SystemAccentColor", Color::argb(0xFF0078D4));
  defaults.set("SystemAccentColorLight1", Color::argb(0xFF429CE3));
  defaults.set("SystemAccentColorLight2", Color::argb(0xFF76B9ED));
  defaults.set("SystemAccentColorLight3", Color::argb(0xFFA6D8FF));
  defaults.set("SystemAccentColorDark1", Color::argb(0xFF005A9E));
  defaults.set("SystemAccentColorDark2", Color::argb(0xFF004275));
  defaults.set("SystemAccentColorDark3", Color::argb(0xFF002642));
  defaults.set("AccentButtonStyle", std::string{"AccentButtonStyle"});
}

ResourceDictionary& app_storage() {
  // A function-local static is built once, on the first call, so it is already seeded when any
  // caller sees it.
  static ResourceDictionary app = [] {
    ResourceDictionary d;
    seed(d);
    return d;
  }();
  return app;
}

}  // namespace

// Looks at direct values alone, without themes or merged dictionaries. The pointer leads into the
// dictionary and dies with the entry.
const Value* ResourceDictionary::own(const std::string& key) const {
  auto found = values_.find(key);
  return found == values_.end() ? nullptr : &found->second;
}

const ResourceDictionary* ResourceDictionary::find_theme_dictionary(const std::string& name) const {
  auto found = themes_.find(name);
  return found == themes_.end() ? nullptr : &found->second;
}

std::optional<Value> ResourceDictionary::lookup(const std::string& key, const std::string& theme) const {
  return lookup(key, theme, 0);
}

// The first hit wins, so a direct value hides a themed one, and a themed one hides a merged one.
std::optional<Value> ResourceDictionary::lookup(const std::string& key, const std::string& theme,
                                                int depth) const {
  // Ends the search when dictionaries are merged into each other in a circle, which would
  // otherwise recurse without end.
  if (depth >= kMaxDepth) return std::nullopt;
  if (auto it = values_.find(key); it != values_.end()) return it->second;
  // The requested theme is passed down even inside "Default", so nested dictionaries still prefer
  // it.
  for (const std::string& name : {theme, std::string("Default")}) {
    if (auto it = themes_.find(name); it != themes_.end())
      if (auto v = it->second.lookup(key, theme, depth + 1)) return v;
  }
  // Walks backwards so that the dictionary merged last overrides earlier ones; null entries are
  // skipped.
  for (auto it = merged_.rbegin(); it != merged_.rend(); ++it)
    if (*it)
      if (auto v = (*it)->lookup(key, theme, depth + 1)) return v;
  return std::nullopt;
}

ResourceDictionary& application_resources() { return app_storage(); }

void reset_application_resources() {
  // Assigns into the same object, so references from application_resources() stay valid, while
  // pointers to its former values do not.
  app_storage() = ResourceDictionary{};
  seed(app_storage());
}

// Any theme other than dark is answered as "Light".
std::string theme_name(Theme theme) { return theme == Theme::dark ? "Dark" : "Light"; }

}  // namespace orv_ui
