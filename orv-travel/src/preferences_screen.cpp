/*
 * Builds the preferences page: a language picker wired to the app's locale signal, a button that
 * flips the colour scheme, and two notes. Both controls act on app-wide settings and the page
 * keeps no copy of its own. The button's label and its action each read the dark mode setting, and
 * have to keep agreeing on which scheme comes next.
 */
#include "orv/core/settings/system_settings.hpp"
#include "orv/localization/negotiation.hpp"
#include "orv/pieces/containers/stacks.hpp"
#include "orv/pieces/forms/forms.hpp"
#include "orv/pieces/inputs/picker.hpp"
#include "orv/reactive/runtime.hpp"
#include "orv/travel/element_ids.hpp"
#include "orv/travel/screens.hpp"
#include "orv/travel/texts.hpp"
#include "view_parts.hpp"

namespace orv_travel {

using namespace orv_pieces;
using containers::children;
using containers::StackPiece;

namespace {

AnyPiece language_field() {
  // English in the form the root view gives it.
  std::vector<inputs::PickerOption<std::string>> options{
      {"en-US", message_text("lang_en")}, {"fr", message_text("lang_fr")},    {"de", message_text("lang_de")},
      {"ja", message_text("lang_ja")},    {"zh-CN", message_text("lang_zh")}, {"ko", message_text("lang_ko")},
      {"ar", message_text("lang_ar")},
  };
  // The picker works on the locale signal itself, so the English option must carry the very tag
  // settle_ui_locale sets: "en-US", not "en".
  inputs::PickerPiece<std::string> picker(std::move(options), orv_localization::current_locale_signal());
  picker.style = 0;
  return forms::FormRow{dress(std::move(picker)).id(element_id("language_picker")), message_text("language")};
}

// An explicit choice of the other scheme: the system's setting is no longer
// followed.
void toggle_theme() {
  // Read untracked because a press needs the value of the moment, not a subscription. With dark
  // on, the call below passes false.
  const bool dark = orv_reactive::untrack([] { return orv_core::settings::system_dark_mode(); });
  orv_core::settings::set_color_scheme(!dark);
}

// The theme button's text names the scheme a press switches to.
std::string theme_toggle_label() {
  return (orv_core::settings::system_dark_mode() ? message("use_light") : message("use_dark")).resolve();
}

}  // namespace

AnyPiece preferences_screen() {
  // Computed rather than resolved once, so the label can change with the scheme after each press.
  const auto theme_label = sources::TextSource::computed(theme_toggle_label);
  AnyPiece column = dress(StackPiece{
                              children(view::heading(message_text("preferences"), 2, 2), language_field(),
                                       view::button(theme_label, toggle_theme).id(element_id("theme_toggle")),
                                       view::note(message_text("restart_direction"), 8, view::secondary_text()),
                                       view::note(message_text("artwork_note"), 8, view::secondary_text())),
                              16, 1})
                        .padding(16);
  return dress(view::scroll(std::move(column))).padding(view::below_safe_area_top());
}

}  // namespace orv_travel
