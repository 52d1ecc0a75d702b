// orv-travel-photos: draws the application's 28 city photos, one PNG per
// city named "photo_<id>.png": a diagonal gradient in the city's own hues
// with its English name across it. The names come from the English
// catalogue ("city_<id> = Name" lines).
//
//   orv-travel-photos <en.ftl> <output folder>
//
// Writes "photos.txt" (the files written, one a line) last, so the build
// can tell a complete set from an interrupted one.

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "orv/travel/city_table.hpp"

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 540;

struct Rgb {
  double r, g, b;
};

// A colour of hue `h` (turns), saturation 0.55 and lightness `l`.
Rgb hue(double h, double l) {
  const double s = 0.55;
  const auto channel = [&](double n) {
    const double k = std::fmod(n + h * 12.0, 12.0);
    return l - s * std::min(l, 1 - l) * std::max(-1.0, std::min({k - 3, 9 - k, 1.0}));
  };
  return {channel(0), channel(8), channel(4)};
}

std::map<std::string, std::string> english_names(const std::filesystem::path& ftl) {
  std::map<std::string, std::string> names;
  std::ifstream in(ftl);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.starts_with("city_")) continue;
    const std::size_t equals = line.find(" = ");
    if (equals == std::string::npos) continue;
    names[line.substr(5, equals - 5)] = line.substr(equals + 3);
  }
  return names;
}

bool draw(const std::filesystem::path& file, std::size_t index, const std::string& name) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);

  const double h = static_cast<double>(index) / static_cast<double>(orv_travel::kCityCount);
  const Rgb from = hue(h, 0.62);
  const Rgb to = hue(std::fmod(h + 0.12, 1.0), 0.28);
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, kWidth, kHeight);
  cairo_pattern_add_color_stop_rgb(gradient, 0, from.r, from.g, from.b);
  cairo_pattern_add_color_stop_rgb(gradient, 1, to.r, to.g, to.b);
  cairo_set_source(cr, gradient);
  cairo_paint(cr);
  cairo_pattern_destroy(gradient);

  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 72);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, name.c_str(), &extents);
  const double x = (kWidth - extents.width) / 2 - extents.x_bearing;
  const double y = (kHeight - extents.height) / 2 - extents.y_bearing;
  cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
  cairo_move_to(cr, x + 3, y + 3);
  cairo_show_text(cr, name.c_str());
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, name.c_str());

  cairo_destroy(cr);
  const bool written = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: orv-travel-photos <en.ftl> <output folder>\n");
    return 2;
  }
  const std::map<std::string, std::string> names = english_names(argv[1]);
  const std::filesystem::path out = argv[2];
  std::error_code error;
  std::filesystem::create_directories(out, error);
  if (error) {
    std::fprintf(stderr, "cannot create %s: %s\n", out.c_str(), error.message().c_str());
    return 1;
  }
  std::string manifest;
  for (std::size_t i = 0; i < orv_travel::kCityCount; ++i) {
    const std::string id(orv_travel::kCityTable[i].id);
    const auto found = names.find(id);
    if (found == names.end()) {
      std::fprintf(stderr, "%s names no city_%s\n", argv[1], id.c_str());
      return 1;
    }
    const std::string file = "photo_" + id + ".png";
    if (!draw(out / file, i, found->second)) {
      std::fprintf(stderr, "cannot write %s\n", (out / file).c_str());
      return 1;
    }
    manifest += file + "\n";
  }
  // The list is what the build waits for: it must not stand there unless
  // it was written whole.
  const std::filesystem::path list_path = out / "photos.txt";
  std::ofstream list(list_path);
  list << manifest;
  list.close();  // a full disk may refuse the buffered text only now
  if (!list) {
    std::filesystem::remove(list_path, error);
    std::fprintf(stderr, "cannot write %s\n", list_path.c_str());
    return 1;
  }
  // Cairo's font caches and fontconfig's configuration are released, so a
  // leak-checked build does not fail this step on memory they keep to the end.
  cairo_debug_reset_static_data();
  FcFini();
  return 0;
}
