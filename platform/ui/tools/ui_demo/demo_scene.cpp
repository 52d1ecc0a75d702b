/*
 * Builds a small, fixed element tree in code and returns its root grid. One helper paints a bitmap
 * pixel by pixel and another wraps a string in a styled text block; build_demo_scene configures
 * each container, attaches it to its parent and then fills it. No state is kept between calls, so
 * each call makes a new tree and a new picture.
 */
#include "demo_scene.hpp"

#include <cmath>

namespace ui_demo {
using namespace orv_ui;

namespace {

// A 64x64 picture drawn in code, so the demo needs no files: a warm
// diagonal gradient with a lighter disc.
BitmapRef make_picture() {
  auto b = std::make_shared<Bitmap>(Bitmap::blank(64, 64));
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // x + y is at most 63 + 63 = 126, so t runs from 0 at the top left to 1 at the bottom right.
      double t = (x + y) / 126.0;
      double d = std::hypot(x - 40, y - 24);
      bool disc = d < 14;
      std::uint8_t* p = b->pixel(x, y);
      // The gradient stays within a byte at both ends (blue 60 to 140, green 110 to 170, red 230
      // to 140), so the casts only drop fractions.
      p[0] = static_cast<std::uint8_t>(disc ? 200 : 60 + 80 * t);    // B
      p[1] = static_cast<std::uint8_t>(disc ? 235 : 110 + 60 * t);   // G
      p[2] = static_cast<std::uint8_t>(disc ? 255 : 230 - 90 * t);   // R
      p[3] = 255;
    }
  return b;
}

Ref<Element> text(const char* content, double size, Color color = Color::argb(0xFF1B1B1B)) {
  Ref<Element> t = Element::make(Kind::text_block);
  t->set(Prop::text, std::string(content));
  t->set(Prop::font_size, size);
  t->set(Prop::foreground, solid(color));
  return t;
}

}  // namespace

Ref<Element> build_demo_scene() {
  Ref<Element> grid = Element::make(Kind::grid);
  grid->set(Prop::background, solid(Color::argb(0xFFEDEFF3)));
  // The star column takes what the fixed one leaves: 480 - 150 = 330 at the demo's size.
  grid->set_column_definitions({GridLength::star(), GridLength::pixels(150)});
  grid->set_row_definitions({GridLength::star()});

  Ref<Element> card = Element::make(Kind::border);
  card->set(Prop::margin, Thickness::uniform(20));
  card->set(Prop::padding, Thickness{18, 14, 18, 14});
  card->set(Prop::corner_radius, CornerRadius{16, 16, 16, 4});
  card->set(Prop::background, solid(kWhite));
  card->set(Prop::border_brush, solid(Color::argb(0xFFD0D4DC)));
  card->set(Prop::border_thickness, Thickness::uniform(1));
  card->set(Prop::shadow, Shadow{Color::argb(0x50000000), 12, 0, 4});
  (void)grid->append_child(card);

  Ref<Element> stack = Element::make(Kind::stack_panel);
  stack->set(Prop::spacing, 10.0);
  (void)card->set_child(stack);

  Ref<Element> title = text("Orv Travel", 24);
  // Whole-number properties are passed as std::int64_t, here and for the grid column, while sizes
  // and spacing are doubles.
  title->set(Prop::font_weight, std::int64_t{700});
  (void)stack->append_child(title);
  (void)stack->append_child(text("Hello, world", 16, Color::argb(0xFF3A3F48)));
  Ref<Element> arabic = text("مرحبا بالعالم", 18, Color::argb(0xFF3A3F48));
  arabic->set(Prop::flow_direction, enum_value(FlowDirection::right_to_left));
  (void)stack->append_child(arabic);
  (void)stack->append_child(text("こんにちは世界", 18, Color::argb(0xFF3A3F48)));

  Ref<Element> button = Element::make(Kind::button);
  button->set(Prop::name, std::string("plan"));
  button->set(Prop::requested_theme, enum_value(Theme::light));
  (void)button->set_child(text("Plan a trip", 14));
  (void)stack->append_child(button);

  Ref<Element> image = Element::make(Kind::image);
  image->set(Prop::source, make_picture());
  // The square picture is scaled evenly from 64 to 110, which leaves 20 on either side when it is
  // centred in the 150-wide column.
  image->set(Prop::width, 110.0);
  image->set(Prop::height, 110.0);
  image->set(Prop::stretch, enum_value(Stretch::uniform));
  image->set(Prop::grid_column, std::int64_t{1});
  image->set(Prop::vertical_alignment, enum_value(VerticalAlignment::center));
  image->set(Prop::horizontal_alignment, enum_value(HorizontalAlignment::center));
  (void)grid->append_child(image);
  return grid;
}

}  // namespace ui_demo
