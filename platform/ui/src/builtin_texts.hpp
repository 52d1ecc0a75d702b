#pragma once
// The words the platform shows or names its own parts with, in the
// languages of the framework's core catalogue; any other language reads
// English.

#include <cstdint>
#include <string_view>

namespace orv_ui {

class Element;

enum class BuiltinText : std::uint8_t {
  select_a_date,     // a date picker without a date
  open_navigation,   // a navigation view's pane toggle
  close_navigation,
  back,              // a navigation view's back button
  add_tab,           // a tab strip's add button
  close_tab,         // a tab's close button
  see_more,          // a command bar's overflow button
  expand,            // a tree view row's expand button, by state
  collapse,
  // The keys accelerator texts name ("Ctrl+Shift+S", "Alt+F4").
  ctrl, shift, alt, backspace, tab, enter, esc, space, page_up, page_down, end, home,
  left, up, right, down, ins, del,
  count_,
};

// The text in `language` (a BCP 47 tag: "de", "fr-CA", "zh-Hans"), English
// for languages without a translation.
std::string_view builtin_text(BuiltinText text, std::string_view language);
// The text in the language `e` inherits.
std::string_view builtin_text(BuiltinText text, const Element& e);

// The name `builtin_name` holds, in `e`'s language; empty for none.
std::string_view builtin_name_of(const Element& e);
// Names `e` with a built-in text (read when assistive technology asks).
void set_builtin_name(Element& e, BuiltinText text);

}  // namespace orv_ui
