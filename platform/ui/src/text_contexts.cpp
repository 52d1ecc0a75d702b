#include "text_contexts.hpp"

#include <pango/pangocairo.h>

#include <cstdint>

#include "orv/ui/font_config.hpp"
#include "orv/ui/text_layout.hpp"

namespace orv_ui {
namespace {

// A context for the UI thread. Hinting is off and metrics are unhinted, so
// sizes do not depend on the device that paints them.
PangoContext* make_context(PangoFontMap* map, PangoDirection direction) {
  PangoContext* ctx = pango_font_map_create_context(map);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(ctx, options);
  cairo_font_options_destroy(options);
  pango_cairo_context_set_resolution(ctx, 96);
  pango_context_set_round_glyph_positions(ctx, FALSE);
  pango_context_set_base_dir(ctx, direction);
  return ctx;
}

// A font map for the contexts, with the faces of the default text loaded
// first. The font engine's map breaks some lines by the order it first met
// its faces in: spaces before a line break wrap onto a line of their own
// when the Latin face came before the Arabic one, and hang past the width
// the other way round. Loaded first in every map, before any text of the
// application, the default faces make a text lay out the same whatever was
// laid out before it.
PangoFontMap* primed_font_map() {
  PangoFontMap* map = pango_cairo_font_map_new();
  PangoContext* ctx = make_context(map, PANGO_DIRECTION_LTR);
  PangoLayout* layout = pango_layout_new(ctx);
  const TextStyle defaults;
  PangoFontDescription* font = pango_font_description_from_string(defaults.font_family.c_str());
  pango_font_description_set_absolute_size(font, defaults.font_size * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, "x", 1);
  pango_layout_get_line_count(layout);  // lays it out, loading its faces
  g_object_unref(layout);
  g_object_unref(ctx);
  return map;
}

}  // namespace

// Direction is a property of the context, so each direction has its own;
// both share one font map, which keeps the fonts it listed and the faces it
// matched. Fonts added since give both a fresh map. Telling the old map
// that the configuration changed would instead clear the tables its worker
// threads may still be sorting and matching in, which killed the process
// now and then (a division by a table size gone to zero). The old map goes
// once its contexts, layouts and workers let it go.
PangoContext* shared_context(FlowDirection direction) {
  struct Contexts {
    PangoContext* ltr;
    PangoContext* rtl;
  };
  static const Contexts contexts = [] {
    load_font_config();
    PangoFontMap* map = primed_font_map();
    const Contexts made{make_context(map, PANGO_DIRECTION_LTR), make_context(map, PANGO_DIRECTION_RTL)};
    g_object_unref(map);  // the contexts hold it
    return made;
  }();
  static std::uint64_t fonts_seen = font_set_generation();
  if (const std::uint64_t now = font_set_generation(); now != fonts_seen) {
    fonts_seen = now;
    PangoFontMap* fresh = primed_font_map();
    pango_context_set_font_map(contexts.ltr, fresh);
    pango_context_set_font_map(contexts.rtl, fresh);
    g_object_unref(fresh);
  }
  return direction == FlowDirection::right_to_left ? contexts.rtl : contexts.ltr;
}

}  // namespace orv_ui
