// Boxes copied from the cache of drawn boxes must look as drawn: the same
// pixels up to 8-bit rounding at antialiased edges, and nothing changed
// outside the boxes; the cache stays within its bounds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "box_cache.hpp"
#include "ui_fixture.hpp"

namespace orv_ui {
namespace {

using testing_support::box;
using testing_support::make;
using testing_support::UiFixture;

// Rounded boxes of every sort the cache takes or must refuse: repeated and
// translucent ones, uneven corners and borders, ones under an opacity
// group, a rounded clip, an empty parent and a fractional position, and a
// gradient border.
Ref<Element> varied_scene(std::vector<Ref<Element>>& boxes) {
  Ref<Element> root = make(Kind::canvas);
  root->set(Prop::background, solid(Color::rgb(40, 90, 160)));
  auto card = [&](Element& parent, double x, double y, double w, double h) {
    Ref<Element> b = box(Kind::border, x, y, w, h);
    b->set(Prop::corner_radius, CornerRadius::uniform(5));
    b->set(Prop::background, solid(Color::rgb(250, 250, 250)));
    b->set(Prop::border_brush, solid(Color::rgb(200, 40, 40)));
    b->set(Prop::border_thickness, Thickness::uniform(1));
    (void)parent.append_child(b);
    boxes.push_back(b);
    return b;
  };
  for (int i = 0; i < 4; ++i) {
    Ref<Element> label = make(Kind::text_block);
    label->set(Prop::text, "card");
    (void)card(*root, 4 + 42.0 * i, 4, 38, 20)->set_child(label);
  }
  Ref<Element> glass = card(*root, 4, 30, 60, 30);
  glass->set(Prop::background, solid(Color::argb(0x80FFFFFF)));
  glass->set(Prop::border_brush, solid(Color::argb(0x6000FF00)));
  Ref<Element> uneven = card(*root, 70, 30, 50, 34);
  uneven->set(Prop::corner_radius, CornerRadius{0, 9, 3, 14});
  uneven->set(Prop::border_thickness, Thickness{1, 2, 3.5, 0.5});
  Ref<Element> ring_only = card(*root, 126, 30, 30, 30);
  ring_only->clear(Prop::background);
  ring_only->set(Prop::border_thickness, Thickness::uniform(2.5));
  Ref<Element> faded = box(Kind::canvas, 0, 70, 100, 40);
  faded->set(Prop::opacity, 0.6);
  card(*faded, 4, 4, 40, 24);
  (void)root->append_child(faded);
  Ref<Element> clipping = box(Kind::border, 110, 70, 40, 30);
  clipping->set(Prop::corner_radius, CornerRadius::uniform(12));
  clipping->set(Prop::clip_to_bounds, true);
  Ref<Element> inside = make(Kind::canvas);
  (void)clipping->set_child(inside);
  card(*inside, 0, 0, 40, 30);
  (void)root->append_child(clipping);
  Ref<Element> holder = box(Kind::canvas, 100, 100, 0, 0);
  card(*holder, 20, 0, 40, 16);  // far outside its parent's box
  (void)root->append_child(holder);
  card(*root, 160.5, 70.25, 30, 20);  // between pixels
  Ref<Element> fancy = card(*root, 160, 100, 30, 20);
  fancy->set(Prop::border_brush, std::make_shared<const Brush>(LinearGradientBrush{
                                     {0, 0}, {1, 1}, {{0, Color::rgb(255, 0, 0)}, {1, Color::rgb(0, 0, 255)}}}));
  return root;
}

struct Frame {
  Bitmap pixels;
  std::size_t copies;
};

// A frame of the scene with the cache on (after a frame that fills it) or off.
Frame paint_scene(double scale, bool cached, std::vector<Rect>* device_boxes = nullptr) {
  box_cache::set_enabled(cached);
  UiFixture f({200, 120});
  f.window->set_scale(scale);
  std::vector<Ref<Element>> boxes;
  f.window->set_content(varied_scene(boxes));
  f.window->paint();
  f.window->invalidate_render();
  Frame frame{f.window->snapshot(), box_cache::stats().copies};
  if (device_boxes)
    for (const Ref<Element>& b : boxes) {
      Point at = b->transform_to_window().apply({0, 0});
      Size s = b->actual_size();
      device_boxes->push_back({at.x * scale, at.y * scale, s.width * scale, s.height * scale});
    }
  box_cache::set_enabled(true);
  return frame;
}

int channel_difference(const Bitmap& a, const Bitmap& b, int x, int y) {
  int most = 0;
  for (int c = 0; c < 4; ++c) {
    std::size_t i = std::size_t(y) * a.stride + std::size_t(x) * 4 + c;
    most = std::max(most, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
  }
  return most;
}

TEST(BoxCache, CopiedBoxesMatchDrawnOnesUpToRoundingAndOnlyWithinTheBoxes) {
  // At 1.25 every other card lies between pixels and is drawn.
  struct Case {
    double scale;
    std::size_t min_copies;
  } cases[] = {{1.0, 6}, {1.25, 2}, {2.0, 6}};
  for (auto [scale, min_copies] : cases) {
    SCOPED_TRACE(scale);
    std::vector<Rect> boxes;
    Frame drawn = paint_scene(scale, false);
    Frame copied = paint_scene(scale, true, &boxes);
    EXPECT_EQ(drawn.copies, 0u);
    EXPECT_GE(copied.copies, min_copies) << "the repeated, translucent, uneven and faded boxes come from the cache";
    ASSERT_EQ(drawn.pixels.width, copied.pixels.width);
    ASSERT_EQ(drawn.pixels.height, copied.pixels.height);
    int most = 0, outside = 0;
    for (int y = 0; y < drawn.pixels.height; ++y)
      for (int x = 0; x < drawn.pixels.width; ++x) {
        int d = channel_difference(drawn.pixels, copied.pixels, x, y);
        most = std::max(most, d);
        bool in_a_box = std::any_of(boxes.begin(), boxes.end(), [&](const Rect& r) {
          return x + 1 > r.x && x < r.right() && y + 1 > r.y && y < r.bottom();
        });
        outside += d != 0 && !in_a_box;
      }
    EXPECT_LE(most, 1);
    EXPECT_EQ(outside, 0);
  }
}

TEST(BoxCache, RepaintingADamagedRegionFromTheCacheMatchesAFullFrame) {
  UiFixture f({200, 120});
  std::vector<Ref<Element>> boxes;
  f.window->set_content(varied_scene(boxes));
  f.window->paint();
  // A card of the root, and the one outside its parent's box.
  for (std::size_t changed : {1, 9}) {
    SCOPED_TRACE(changed);
    boxes[changed]->set(Prop::background, solid(Color::rgb(0, 160, 0)));
    f.window->paint();  // the region of one card only, copied from the cache
    ASSERT_GT(box_cache::stats().copies, 0u);
    Bitmap partial = f.window->snapshot();
    f.window->invalidate_render();
    Bitmap full = f.window->snapshot();
    EXPECT_EQ(partial.pixels, full.pixels);
  }
}

int most_difference(const Bitmap& a, const Bitmap& b) {
  int most = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) most = std::max(most, channel_difference(a, b, x, y));
  return most;
}

// A box whose rounded corners a clip cuts, here the window's edge and the
// region a small change repaints: cairo works out the coverage of rows a
// clip edge crosses another way, so the box drawn under such a clip and
// copied from the cache differed by up to a dozen levels all along those
// rows, and changed from the frame that drew it to the next.
TEST(BoxCache, ABoxAClipCutsLooksTheSameInEveryFrame) {
  box_cache::clear();
  UiFixture f({240, 180});
  f.window->set_scale(1.5);
  Ref<Element> root = make(Kind::canvas);
  root->set(Prop::background, solid(kWhite));
  Ref<Element> card = box(Kind::border, 182.856, 7.1, 60.945, 17.608);  // past the right edge, at 240
  card->set(Prop::corner_radius, CornerRadius::uniform(8.35693));
  card->set(Prop::border_thickness, Thickness::uniform(3.837223));
  card->set(Prop::background, solid(Color::rgb(0x8d, 0x5b, 0xb9)));
  card->set(Prop::border_brush, solid(Color::rgb(0x93, 0x33, 0x2d)));
  (void)root->append_child(card);
  Ref<Element> dot = box(Kind::rectangle, 176, 19, 6, 6);  // its repaint cuts the card's lower left corner
  dot->set(Prop::fill, solid(Color::rgb(0, 0, 0)));
  (void)root->append_child(dot);
  f.window->set_content(root);
  const Bitmap first = f.window->snapshot();
  for (int frame = 1; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    f.window->invalidate_render();
    EXPECT_LE(most_difference(first, f.window->snapshot()), 1);
  }
  dot->set(Prop::fill, solid(Color::rgb(200, 0, 0)));
  const Bitmap partial = f.window->snapshot();
  f.window->invalidate_render();
  EXPECT_LE(most_difference(partial, f.window->snapshot()), 1);
}

// Boxes a clip leaves wholly out, past the window's edge or outside a
// clipping parent (a list scrolled away), show nothing: however often they
// are seen, they are neither remembered nor given pixels.
TEST(BoxCache, ABoxTheClipLeavesOutMakesNoPixels) {
  box_cache::clear();
  UiFixture f({240, 180});
  Ref<Element> root = make(Kind::canvas);
  Ref<Element> list = box(Kind::canvas, 10, 10, 100, 100);
  list->set(Prop::clip_to_bounds, true);
  (void)root->append_child(list);
  for (int i = 0; i < 6; ++i) {
    Ref<Element> below_window = box(Kind::border, 10, 200 + 30.0 * i, 40 + i, 20);
    Ref<Element> scrolled_away = box(Kind::border, 0, 120 + 30.0 * i, 60 + i, 20);
    for (Element* b : {below_window.get(), scrolled_away.get()}) {
      b->set(Prop::corner_radius, CornerRadius::uniform(6));
      b->set(Prop::background, solid(Color::rgb(20, 120, 60)));
    }
    (void)root->append_child(below_window);
    (void)list->append_child(scrolled_away);
  }
  f.window->set_content(root);
  for (int frame = 0; frame < 2; ++frame) {
    f.window->invalidate_render();
    f.window->paint();
  }
  EXPECT_EQ(box_cache::stats().entries, 0u);
  EXPECT_EQ(box_cache::stats().bytes, 0u);
  EXPECT_EQ(box_cache::stats().copies, 0u);
}

TEST(BoxCache, StaysWithinItsBoundsAndDropsBoxesOfAnotherScale) {
  box_cache::clear();
  UiFixture f({600, 400});
  Ref<Element> root = make(Kind::canvas);
  // More distinct boxes than the cache remembers, each seen twice a frame.
  for (int i = 0; i < 600; ++i) {
    Ref<Element> b = box(Kind::border, (i % 30) * 20.0, (i / 30) * 20.0, 10 + (i % 200) * 0.5, 16);
    b->set(Prop::corner_radius, CornerRadius::uniform(3 + i / 200));
    b->set(Prop::background, solid(kWhite));
    (void)root->append_child(b);
  }
  f.window->set_content(root);
  for (int frame = 0; frame < 3; ++frame) {
    f.window->invalidate_render();
    f.window->paint();
    EXPECT_LE(box_cache::stats().entries, box_cache::kMaxEntries);
    EXPECT_LE(box_cache::stats().bytes, box_cache::kMaxBytes);
  }
  // A few boxes, at one scale then another: only the last scale's are kept.
  Ref<Element> few = make(Kind::canvas);
  for (int i = 0; i < 3; ++i) {
    Ref<Element> b = box(Kind::border, i * 30.0, 0, 20 + i, 20);
    b->set(Prop::corner_radius, CornerRadius::uniform(4));
    b->set(Prop::background, solid(kWhite));
    (void)few->append_child(b);
  }
  f.window->set_content(few);
  f.window->paint();
  f.window->set_scale(2);
  f.window->paint();
  EXPECT_EQ(box_cache::stats().entries, 3u);
}

}  // namespace
}  // namespace orv_ui
