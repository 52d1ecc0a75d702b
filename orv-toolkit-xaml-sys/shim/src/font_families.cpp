/*
 * Flattens the installed font families into one separator-delimited string for the C side, with
 * names cleaned by list_safe_name and weights rounded to hundreds.
 */
#include "font_families.hpp"

#include <cstdlib>
#include <cstring>
#include <new>

#include "utilities.hpp"

namespace orv_toolkit_xaml_sys::shim {

// Halves round up: 349 gives 300 and 350 gives 400. Results outside the range are clamped, so 0
// gives 100 and 950 gives 900.
int font_list_weight(int weight) {
  int w = (weight + 50) / 100;
  return w <= 0 ? 100 : w > 9 ? 900 : w * 100;
}

std::string font_list_text(const std::vector<orv_ui::FontFamily>& families) {
  std::string out;
  for (const orv_ui::FontFamily& family : families) {
    std::string name = list_safe_name(family.name);
    // A family without a usable name is dropped together with its faces.
    if (name.empty()) continue;
    if (!out.empty()) out += '\x1E';
    out += name;
    for (const orv_ui::FontFace& face : family.faces) {
      out += '\x1F';
      out += list_safe_name(face.name);
      out += '\x1F';
      out += std::to_string(font_list_weight(face.weight));
      out += '\x1F';
      out += face.italic ? '1' : '0';
    }
  }
  return out;
}

char* font_families() {
  return malloc_text(font_list_text(orv_ui::installed_font_families()));
}

}  // namespace orv_toolkit_xaml_sys::shim
