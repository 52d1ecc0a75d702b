#include <gtest/gtest.h>

#include <limits>

#include "ui_fixture.hpp"

namespace orv_ui {
namespace {

using testing_support::UiFixture;

TEST(WindowFrame, KeepsTheDesktopStateAndTitle) {
  UiFixture f;
  WindowFrame frame = f.window->frame();
  EXPECT_EQ(frame, WindowFrame{});
  frame.position = {40, 30};
  frame.positioned = true;
  frame.show = ShowState::maximised;
  frame.min_size = {320, 400};
  f.window->set_frame(frame);
  EXPECT_EQ(f.window->frame(), frame);
  f.window->set_title("Trip");
  EXPECT_EQ(f.window->title(), "Trip");

  frame.show = ShowState::minimised;
  frame.visible = false;
  f.window->set_frame(frame);
  f.window->raise();
  EXPECT_EQ(f.window->frame().show, ShowState::normal);
  EXPECT_TRUE(f.window->frame().visible);
  f.window->request_attention(true);
  EXPECT_EQ(f.window->attention_requests(), 1u);
}

// The desktop keeps a window within its size limits, whoever asks for the
// size: a limit set later applies to the size the window has, and a resize
// (the application's or the user's) stops at the limits.
TEST(WindowFrame, TheSizeStaysWithinTheLimits) {
  UiFixture f;
  f.window->resize({200, 200});
  WindowFrame frame = f.window->frame();
  frame.min_size = {320, 400};
  frame.max_size = {1000, 0};
  f.window->set_frame(frame);
  EXPECT_EQ(f.window->client_size(), (Size{320, 400}));
  struct Case {
    Size asked, given;
  };
  for (const Case& c : {Case{{100, 100}, {320, 400}}, Case{{2000, 3000}, {1000, 3000}}, Case{{500, 600}, {500, 600}}}) {
    f.window->resize(c.asked);
    EXPECT_EQ(f.window->client_size(), c.given) << c.asked.width << "x" << c.asked.height;
  }
  f.loop->enqueue_message(*f.window, {WindowMessage::Type::resized, {10, 10}});
  f.loop->run_pending();
  EXPECT_EQ(f.window->client_size(), (Size{320, 400}));
  // Limits that are not numbers or infinite limit nothing.
  frame.min_size = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  frame.max_size = {};
  f.window->set_frame(frame);
  f.window->resize({300, 300});
  EXPECT_EQ(f.window->client_size(), (Size{300, 300}));
}

TEST(WindowFrame, TheUsersCloseReachesOnlyAClosableWindow) {
  UiFixture f;
  int closes = 0;
  f.window->on_message = [&](const WindowMessage& message) {
    if (message.type == WindowMessage::Type::close_requested) ++closes;
  };
  WindowFrame frame = f.window->frame();
  frame.closable = false;
  f.window->set_frame(frame);
  f.loop->user_close(*f.window);
  f.loop->run_pending();
  EXPECT_EQ(closes, 0);
  // The application's own close still goes through.
  f.loop->enqueue_message(*f.window, {WindowMessage::Type::close_requested, {}});
  f.loop->run_pending();
  EXPECT_EQ(closes, 1);

  frame.closable = true;
  f.window->set_frame(frame);
  f.loop->user_close(*f.window);
  f.loop->run_pending();
  EXPECT_EQ(closes, 2);
}

TEST(WindowFrame, ScaleChangesRelayout) {
  UiFixture f;
  f.settle();
  f.window->set_scale(1.5);
  EXPECT_EQ(f.window->scale(), 1.5);
  EXPECT_TRUE(f.window->needs_render());
  f.window->set_scale(0);  // refused
  EXPECT_EQ(f.window->scale(), 1.5);
}

// The picture has the window's size in device pixels: a whole number of them
// stays whole however the scale's product rounds, and a part pixel counts.
TEST(WindowFrame, ThePictureHasTheWindowsSizeInDevicePixels) {
  const struct {
    Size size;
    double scale;
    int width, height;
  } cases[] = {
      {{480, 960}, 100.0 / 96, 500, 1000},  // 480 × 100/96 comes out a hair above 500
      {{1040, 860}, 1.1, 1144, 946},
      {{1040, 860}, 1.25, 1300, 1075},
      {{1041, 861}, 1.25, 1302, 1077},  // 1301.25 by 1076.25
      {{1040, 860}, 1.75, 1820, 1505},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size.width << "x" << c.size.height << " at " << c.scale);
    UiFixture f(c.size);
    f.window->set_scale(c.scale);
    const Bitmap picture = f.window->snapshot();
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, c.height);
  }
}

// A size or scale a program asks for beyond what a picture can have paints
// nothing, and the window paints again once it is back within reach.
TEST(WindowFrame, ASizeBeyondAnyPicturePaintsNothing) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const struct {
    Size size;
    double scale;
  } cases[] = {{{1e300, 1e300}, 1}, {{kInf, 600}, 1}, {{800, 600}, 1e300}, {{800, 600}, kInf}, {{3e9, 3e9}, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size.width << "x" << c.size.height << " at " << c.scale);
    UiFixture f;
    f.window->resize(c.size);
    f.window->set_scale(c.scale);
    const Bitmap picture = f.window->snapshot();
    EXPECT_EQ(picture.width, 0);
    EXPECT_EQ(picture.height, 0);
    f.window->set_scale(1);
    f.window->resize({300, 200});
    const Bitmap again = f.window->snapshot();
    EXPECT_EQ(again.width, 300);
    EXPECT_EQ(again.height, 200);
  }
}

TEST(WindowFrame, KeyPreviewConsumesBeforeTheFocusedElement) {
  UiFixture f;
  Ref<Element> button = Element::make(Kind::button);
  ASSERT_TRUE(f.window->content() == nullptr);
  f.window->set_content(button);
  f.settle();
  ASSERT_TRUE(f.window->focus(*button));
  int reached = 0;
  button->add_handler(Event::key_down, [&](Element&, EventArgs&) { ++reached; });
  f.window->key_preview = [](const KeyInput& key) { return key.data.key == 'S'; };
  test_control::inject_key(*f.window, 'S', true, kModControl);
  test_control::inject_key(*f.window, 'T', true, kModControl);
  f.settle();
  EXPECT_EQ(reached, 1);
}

// Only what the preview, the route and the focused control all left over
// reaches the window-wide hook: here Escape on a button, not the key its
// handler takes, not the preview's, not Tab, not the Space that presses it.
TEST(WindowFrame, OnlyAKeyNothingTookReachesTheUnhandledHook) {
  UiFixture f;
  Ref<Element> panel = Element::make(Kind::canvas);
  Ref<Element> button = Element::make(Kind::button), other = Element::make(Kind::button);
  ASSERT_TRUE(panel->append_child(button));
  ASSERT_TRUE(panel->append_child(other));
  f.window->set_content(panel);
  f.settle();
  ASSERT_TRUE(f.window->focus(*button));
  button->add_handler(Event::key_down, [](Element&, EventArgs& a) { a.handled = a.key().key == 'X'; });
  f.window->key_preview = [](const KeyInput& key) { return key.data.key == 'S'; };
  std::vector<std::uint32_t> unhandled;
  f.window->unhandled_key = [&](const KeyInput& key) {
    if (key.down) unhandled.push_back(key.data.key);
  };
  for (std::uint32_t key : {std::uint32_t('X'), std::uint32_t('S'), kKeyTab, kKeySpace, kKeyEscape}) {
    test_control::inject_key(*f.window, key, true);
    test_control::inject_key(*f.window, key, false);
  }
  f.settle();
  EXPECT_EQ(unhandled, (std::vector<std::uint32_t>{kKeyEscape}));
}

TEST(WindowFrame, HeldModifiersComeFromTheDriver) {
  UiFixture f;
  EXPECT_EQ(f.loop->driver().held_modifiers(), 0u);
  test_control::hold_modifiers(*f.loop, kModShift | kModControl);
  EXPECT_EQ(f.loop->driver().held_modifiers(), kModShift | kModControl);
}

}  // namespace
}  // namespace orv_ui
