// Replaying drawing-command records against the same Cairo and Pango calls
// made directly: 10,000 rectangles, paths and texts into a 1040 x 860 surface.
// The ratio of the two is the cost of the record format and its checks.
// Also the same rectangles under one clip and under many, small shapes
// painted with gradients against the same shapes painted with a colour, and
// a 1024 x 1024 map tile's worth of one filled path of thousands of
// vertices and of long solid and dashed strokes, beside a plain fill of the
// same pixels.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "canvas_replay.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

constexpr int kWidth = 1040, kHeight = 860, kRecords = 10'000;
constexpr float kTextSize = 13;

// Text measures the same on every machine with the project's fonts.
const bool kFontsConfigured = [] {
  setenv("FONTCONFIG_FILE", ORV_UI_FONTS_CONF, 1);
  return true;
}();

// The path the direct calls draw, as a record's text.
std::string path_text(double x, double y) {
  const auto n = [](double v) { return std::to_string(v); };
  return "M " + n(x) + " " + n(y) + " L " + n(x + 40) + " " + n(y) + " C " + n(x + 40) + " " + n(y + 10) + " " +
         n(x + 20) + " " + n(y + 20) + " " + n(x) + " " + n(y + 20) + " Z";
}

struct Scene {
  CanvasDisplayList list;
  // The same shapes for the direct calls.
  struct Shape {
    int kind;  // 0 rectangle, 1 path, 2 text
    double x, y, w, h;
    std::uint32_t argb;
  };
  std::vector<Shape> shapes;
};

Scene make_scene() {
  Scene scene;
  for (int i = 0; i < kRecords; ++i) {
    const double x = (i * 37) % (kWidth - 60), y = (i * 53) % (kHeight - 30);
    const std::uint32_t argb = 0xFF000000u | std::uint32_t(i * 2654435761u >> 8);
    const int kind = i % 3;
    scene.shapes.push_back({kind, x, y, 40, 20, argb});
    double op = 0;
    if (kind == 1) {
      op = 15;
      scene.list.texts.push_back(path_text(x, y));
    } else if (kind == 2) {
      op = 7;
      scene.list.texts.push_back("Orv " + std::to_string(i));
    }
    const double record[9] = {op, x, y, kind == 0 ? 40.0 : 0, kind == 0 ? 20.0 : 0, kind == 2 ? kTextSize : 0,
                              0, 0, double(argb)};
    scene.list.commands.insert(scene.list.commands.end(), record, record + 9);
  }
  return scene;
}

void set_argb(cairo_t* cr, std::uint32_t argb) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        (argb >> 24) / 255.0);
}

void draw_direct(cairo_t* cr, const Scene& scene, PangoFontDescription* font) {
  for (const Scene::Shape& s : scene.shapes) {
    set_argb(cr, s.argb);
    switch (s.kind) {
      case 0:
        cairo_rectangle(cr, s.x, s.y, s.w, s.h);
        cairo_fill(cr);
        break;
      case 1:
        cairo_move_to(cr, s.x, s.y);
        cairo_line_to(cr, s.x + 40, s.y);
        cairo_curve_to(cr, s.x + 40, s.y + 10, s.x + 20, s.y + 20, s.x, s.y + 20);
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
      case 2: {
        PangoLayout* layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(layout, font);
        const std::string text = "Orv " + std::to_string(&s - scene.shapes.data());
        pango_layout_set_text(layout, text.data(), int(text.size()));
        cairo_move_to(cr, s.x, s.y);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
        break;
      }
    }
  }
}

// Clears the surface, then draws, each iteration.
template <class Draw>
void paint_repeatedly(benchmark::State& state, int width, int height, Draw draw) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  for (auto _ : state) {
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_restore(cr);
    draw(cr);
    cairo_surface_flush(surface);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

template <class Draw>
void run(benchmark::State& state, Draw draw) {
  paint_repeatedly(state, kWidth, kHeight, draw);
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_ReplayRecords(benchmark::State& state) {
  const Scene scene = make_scene();
  run(state, [&](cairo_t* cr) { paint_canvas(cr, scene.list, kWidth, kHeight, 1); });
}
BENCHMARK(BM_ReplayRecords)->Unit(benchmark::kMillisecond);

void BM_SameCallsDirectly(benchmark::State& state) {
  const Scene scene = make_scene();
  PangoFontDescription* font = pango_font_description_from_string("Segoe UI");
  pango_font_description_set_absolute_size(font, kTextSize * PANGO_SCALE);
  run(state, [&](cairo_t* cr) { draw_direct(cr, scene, font); });
  pango_font_description_free(font);
}
BENCHMARK(BM_SameCallsDirectly)->Unit(benchmark::kMillisecond);

// Rectangles under one clip and under 2,000 nested ones: a drawing should
// cost about the same however many clips are in force.
CanvasDisplayList clipped_rectangles(int clips) {
  CanvasDisplayList list;
  for (int i = 0; i < clips; ++i) {
    const double clip[9] = {17, i * 1e-3, i * 1e-3, kWidth - i * 2e-3, kHeight - i * 2e-3, 0, 0, 0, 0};
    list.commands.insert(list.commands.end(), clip, clip + 9);
  }
  for (int i = 0; i < kRecords; ++i) {
    const double x = (i * 37) % (kWidth - 60), y = (i * 53) % (kHeight - 30);
    const double record[9] = {0, x, y, 40, 20, 0, 0, 0, double(0xFF000000u | std::uint32_t(i * 2654435761u >> 8))};
    list.commands.insert(list.commands.end(), record, record + 9);
  }
  return list;
}

void BM_RectanglesUnderOneClip(benchmark::State& state) {
  const CanvasDisplayList list = clipped_rectangles(1);
  run(state, [&](cairo_t* cr) { paint_canvas(cr, list, kWidth, kHeight, 1); });
}
BENCHMARK(BM_RectanglesUnderOneClip)->Unit(benchmark::kMillisecond);

void BM_RectanglesUnderNestedClips(benchmark::State& state) {
  const CanvasDisplayList list = clipped_rectangles(2'000);
  run(state, [&](cairo_t* cr) { paint_canvas(cr, list, kWidth, kHeight, 1); });
}
BENCHMARK(BM_RectanglesUnderNestedClips)->Unit(benchmark::kMillisecond);

// Rectangles under nested clips that are not rectangles: rounded
// rectangles or curved paths, each a little inside the one before. Drawing
// under them should cost about what it does under one rectangle.
CanvasDisplayList rectangles_under_curved_clips(int kind, int clips) {
  CanvasDisplayList list;
  for (int i = 0; i < clips; ++i) {
    const double inset = i * 0.5, w = kWidth - 2 * inset, h = kHeight - 2 * inset;
    const double clip[9] = {17, inset, inset, w, h, kind == 1 ? 60.0 : 0, double(kind), 0, 0};
    list.commands.insert(list.commands.end(), clip, clip + 9);
    if (kind == 3) {
      const auto n = [](double v) { return std::to_string(v); };
      list.texts.push_back("M " + n(inset + 80) + " " + n(inset) + " L " + n(inset + w - 80) + " " + n(inset) +
                           " C " + n(inset + w) + " " + n(inset) + " " + n(inset + w) + " " + n(inset + h) + " " +
                           n(inset + w - 80) + " " + n(inset + h) + " L " + n(inset + 80) + " " + n(inset + h) +
                           " C " + n(inset) + " " + n(inset + h) + " " + n(inset) + " " + n(inset) + " " +
                           n(inset + 80) + " " + n(inset) + " Z");
    }
  }
  for (int i = 0; i < kRecords; ++i) {
    const double x = (i * 37) % (kWidth - 60), y = (i * 53) % (kHeight - 30);
    const double record[9] = {0, x, y, 40, 20, 0, 0, 0, double(0xFF000000u | std::uint32_t(i * 2654435761u >> 8))};
    list.commands.insert(list.commands.end(), record, record + 9);
  }
  return list;
}

void BM_RectanglesUnderNestedRoundedClips(benchmark::State& state) {
  const CanvasDisplayList list = rectangles_under_curved_clips(1, int(state.range(0)));
  run(state, [&](cairo_t* cr) { paint_canvas(cr, list, kWidth, kHeight, 1); });
}
BENCHMARK(BM_RectanglesUnderNestedRoundedClips)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_RectanglesUnderNestedPathClips(benchmark::State& state) {
  const CanvasDisplayList list = rectangles_under_curved_clips(3, int(state.range(0)));
  run(state, [&](cairo_t* cr) { paint_canvas(cr, list, kWidth, kHeight, 1); });
}
BENCHMARK(BM_RectanglesUnderNestedPathClips)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

// Small rectangles and ellipses all painted with one paint, as the bars
// and dots of a chart are: a colour (kind -1) or a linear (0), radial (1)
// or conic (2) gradient of three stops, one of them half transparent.
CanvasDisplayList small_painted_shapes(int kind) {
  CanvasDisplayList list;
  const double gradients[3][9] = {{14, 0, 0, 1, 1, 3, 0, 0, 0}, {14, 0.5, 0.5, 0.5, 0, 3, 1, 0, 0},
                                  {14, 0.5, 0.5, 30, 0, 3, 2, 0, 0}};
  for (int i = 0; i < kRecords; ++i) {
    if (kind >= 0) {
      list.commands.insert(list.commands.end(), gradients[kind], gradients[kind] + 9);
      list.texts.push_back("0,ff3366cc 0.5,80ffcc00 1,ff00aa55");
    }
    const double x = (i * 37) % (kWidth - 60), y = (i * 53) % (kHeight - 30);
    const double record[9] = {i % 2 ? 3.0 : 0.0, x, y, 24, 16, 0, 0, 0, kind >= 0 ? 4294967295.0 : 4281558732.0};
    list.commands.insert(list.commands.end(), record, record + 9);
  }
  return list;
}

void BM_SmallShapesPainted(benchmark::State& state) {
  const CanvasDisplayList list = small_painted_shapes(int(state.range(0)));
  run(state, [&](cairo_t* cr) { paint_canvas(cr, list, kWidth, kHeight, 1); });
}
BENCHMARK(BM_SmallShapesPainted)->ArgName("paint")->DenseRange(-1, 2)->Unit(benchmark::kMillisecond);

// A map tile's pixels at 2x.
constexpr int kTile = 1024;
constexpr double kRoad = 4283861196.0;  // 0xFF5577CC

void replay_on_tile(benchmark::State& state, const CanvasDisplayList& list) {
  paint_repeatedly(state, kTile, kTile, [&](cairo_t* cr) { paint_canvas(cr, list, kTile, kTile, 1); });
}

// The whole tile filled with one rectangle record: the floor of the paths
// below, which cover most of it.
void BM_TileFilledWithRectangle(benchmark::State& state) {
  CanvasDisplayList list;
  list.commands = {0, 0, 0, kTile, kTile, 0, 0, 0, kRoad};
  replay_on_tile(state, list);
}
BENCHMARK(BM_TileFilledWithRectangle)->Unit(benchmark::kMillisecond);

std::string point_text(double x, double y) { return std::to_string(x) + " " + std::to_string(y); }

// One filled path of `vertices` points, a star whose spikes reach from 300
// to 500 pixels off the tile's centre, as a detailed coast or lake is.
void BM_FillPathOfManyVertices(benchmark::State& state) {
  const int vertices = int(state.range(0));
  CanvasDisplayList list;
  list.commands = {15, 0, 0, 0, 0, 0, 0, 0, kRoad};
  std::string path;
  for (int i = 0; i < vertices; ++i) {
    const double angle = 2 * std::numbers::pi * i / vertices, radius = i % 2 ? 300 : 500;
    path += (i ? " L " : "M ") + point_text(512 + radius * std::cos(angle), 512 + radius * std::sin(angle));
  }
  list.texts = {path + " Z"};
  replay_on_tile(state, list);
  state.SetItemsProcessed(state.iterations() * vertices);
}
BENCHMARK(BM_FillPathOfManyVertices)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Twenty rows of a zigzag 2 pixels wide, 4,000 vertices across the tile,
// with round joins as roads have: solid, or dashed 4 on and 2 off.
void BM_StrokeOfManyVertices(benchmark::State& state) {
  constexpr int kVertices = 4000, kPerRow = 200;
  CanvasDisplayList list;
  list.commands = {18, 0, 1, 10, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 2, kRoad};
  list.texts = {state.range(0) ? "4 2" : ""};
  std::string path;
  for (int i = 0; i < kVertices; ++i) {
    const int row = i / kPerRow, column = row % 2 ? kPerRow - 1 - i % kPerRow : i % kPerRow;
    path += (i ? " L " : "M ") + point_text(12 + column * 5.0, 12 + row * 50.0 + (i % 2) * 30);
  }
  list.texts.push_back(path);
  replay_on_tile(state, list);
  state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_StrokeOfManyVertices)->ArgName("dashed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim
