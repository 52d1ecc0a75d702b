#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "orv/base/panic.hpp"
#include "orv/ui/drag_drop.hpp"
#include "orv/ui/menu.hpp"
#include "orv/testing/log_capture.hpp"
#include "ui_fixture.hpp"

namespace orv_ui {
namespace {

using namespace std::chrono_literals;
using testing_support::UiFixture;

// Fills the window with a white grid that logs "press" for each press on it.
void show_press_logger(UiFixture& f, std::vector<std::string>& log) {
  Ref<Element> root = Element::make(Kind::grid);
  root->set(Prop::background, solid(kWhite));
  f.window->set_content(root);
  root->add_handler(Event::pointer_pressed, [&log](Element&, EventArgs&) { log.push_back("press"); });
}

TEST(Loop, PostsFromManyThreadsArriveInOrderPerThread) {
  UiFixture f;
  constexpr int kThreads = 4, kPosts = 1000;
  std::vector<std::vector<int>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPosts; ++i) f.loop->post([&seen, t, i] { seen[t].push_back(i); });
    });
  for (auto& t : threads) t.join();
  f.loop->post([&] { f.loop->post_quit(); });
  f.loop->run();
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), std::size_t(kPosts)) << "thread " << t;
    for (int i = 0; i < kPosts; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
  }
}

// The loop sleeps between posts here, so every post has to wake it.
TEST(Loop, PostsFromThreadsWakeTheRunningLoopAndEachRunsOnce) {
  UiFixture f;
  constexpr int kThreads = 4, kPosts = 500;
  std::atomic<int> arrived{0};
  int ran = 0, delayed_ran = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPosts; ++i) {
        if (i % 50 == 0) f.loop->post_delayed(std::chrono::milliseconds(i % 3), [&] { ++delayed_ran; });
        f.loop->post([&] {
          ++ran;
          if (++arrived == kThreads * kPosts) f.loop->post_delayed(5ms, [&] { f.loop->post_quit(); });
        });
        if (i % 64 == t) std::this_thread::yield();
      }
    });
  f.loop->run();
  for (auto& t : threads) t.join();
  EXPECT_EQ(ran, kThreads * kPosts);
  EXPECT_EQ(delayed_ran, kThreads * kPosts / 50);
}

TEST(Loop, PostsBeforeTheWindowIsPublishedRunAfterItInOrder) {
  Loop loop(make_headless_driver());
  std::vector<int> order;
  std::thread early([&] {
    for (int i = 0; i < 100; ++i) loop.post([&order, i] { order.push_back(i); });
  });
  early.join();
  loop.run_pending();
  EXPECT_TRUE(order.empty()) << "nothing runs before publication";
  auto window = Window::open(loop, {});
  ASSERT_TRUE(window);
  loop.run_pending();
  EXPECT_TRUE(order.empty()) << "opening is not publishing";
  loop.post([&] { order.push_back(100); });  // still held: it goes behind the earlier ones
  loop.publish(**window);
  loop.post([&] { order.push_back(101); });
  loop.run_pending();
  ASSERT_EQ(order.size(), 102u);
  for (int i = 0; i < 102; ++i) EXPECT_EQ(order[i], i);
}

TEST(Loop, WorkPostedFromACallbackRunsOnALaterTurn) {
  UiFixture f;
  std::vector<std::string> log;
  f.loop->post([&] {
    log.push_back("first");
    f.loop->post([&] { log.push_back("nested"); });
  });
  f.loop->post([&] { log.push_back("second"); });
  f.loop->run_pending();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "nested"}));
}

TEST(Loop, DelayedPostsNeverFireEarlyOnTheVirtualClock) {
  UiFixture f;
  std::vector<int> fired;
  f.loop->post_delayed(50ms, [&] { fired.push_back(50); });
  f.loop->post_delayed(10ms, [&] { fired.push_back(10); });
  f.loop->post_delayed(10ms, [&] { fired.push_back(11); });
  test_control::advance_clock(*f.loop, 9ms);
  EXPECT_TRUE(fired.empty());
  test_control::advance_clock(*f.loop, 1ms);
  EXPECT_EQ(fired, (std::vector<int>{10, 11})) << "equal deadlines keep their order";
  test_control::advance_clock(*f.loop, 39ms);
  EXPECT_EQ(fired.size(), 2u);
  test_control::advance_clock(*f.loop, 1ms);
  EXPECT_EQ(fired, (std::vector<int>{10, 11, 50}));
}

TEST(Loop, DelayedPostsNeverFireEarlyOnTheSteadyClock) {
  Loop loop(make_headless_driver({.virtual_clock = false}));
  auto window = Window::open(loop, {});
  ASSERT_TRUE(window);
  loop.publish(**window);
  SteadyClock clock;
  std::vector<std::int64_t> lateness;
  for (int delay : {1, 5, 20}) {
    std::int64_t due = clock.now_ns() + delay * 1'000'000ll;
    loop.post_delayed(std::chrono::milliseconds(delay), [&, due] {
      lateness.push_back(clock.now_ns() - due);
      if (lateness.size() == 3) loop.post_quit();
    });
  }
  loop.run();
  ASSERT_EQ(lateness.size(), 3u);
  for (auto late : lateness) EXPECT_GE(late, 0);
}

TEST(Loop, FramesTickOnlyWhileSubscribed) {
  UiFixture f;
  int once = 0, repeating = 0;
  f.loop->request_frame([&](double) { ++once; });
  FrameToken token = f.loop->subscribe_frames([&](double) { ++repeating; });
  EXPECT_TRUE(f.loop->wants_frames());
  test_control::advance_clock(*f.loop, 100ms);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(repeating, 5) << "frames at 16.7, 33.3, 50, 66.7 and 83.3 ms";
  f.loop->cancel_frame(token);
  EXPECT_FALSE(f.loop->wants_frames());
  test_control::advance_clock(*f.loop, 100ms);
  EXPECT_EQ(repeating, 5);
}

// A frame callback may cancel others due on the same frame, one-shot or
// repeating: they are not called, not even this once.
TEST(Loop, FrameCallbacksCancelledDuringTheFrameAreNotCalled) {
  UiFixture f;
  std::vector<std::string> calls;
  FrameToken once = 0, repeating = 0;
  f.loop->request_frame([&](double) {
    calls.push_back("first");
    f.loop->cancel_frame(once);
    f.loop->cancel_frame(repeating);
  });
  once = f.loop->request_frame([&](double) { calls.push_back("once"); });
  repeating = f.loop->subscribe_frames([&](double) { calls.push_back("repeating"); });
  test_control::advance_clock(*f.loop, 50ms);
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  EXPECT_FALSE(f.loop->wants_frames());
}

// A callback may wait for a frame of its own (as a capture does): the nested
// frame runs what is due then, and the outer frame goes on with the rest of
// its callbacks, less those the nested one cancelled.
TEST(Loop, ANestedFrameLeavesTheOuterFrameItsOwnCallbacks) {
  UiFixture f;
  std::vector<std::string> calls;
  FrameToken later = 0;
  f.loop->request_frame([&](double) {
    calls.push_back("outer");
    f.loop->request_frame([&](double) { calls.push_back("nested"); });
    test_control::advance_clock(*f.loop, 20ms);
  });
  later = f.loop->request_frame([&](double) { calls.push_back("later"); });
  const FrameToken repeating = f.loop->subscribe_frames([&](double) {
    calls.push_back("repeating");
    f.loop->cancel_frame(later);
  });
  test_control::advance_clock(*f.loop, 20ms);
  EXPECT_EQ(calls, (std::vector<std::string>{"outer", "repeating", "nested", "repeating"}));
  f.loop->cancel_frame(repeating);
  EXPECT_FALSE(f.loop->wants_frames());
}
TEST(Loop, QuitEndsRunAndLeavesLaterWorkQueued) {
  UiFixture f;
  std::vector<int> ran;
  f.loop->post([&] { ran.push_back(1); f.loop->post_quit(); });
  f.loop->post([&] { ran.push_back(2); });
  f.loop->run();
  EXPECT_EQ(ran, (std::vector<int>{1}));
  f.loop->run_pending();
  EXPECT_EQ(ran, (std::vector<int>{1, 2})) << "a later run picks up what quit left";
}

TEST(Loop, AFaultInPostedWorkIsLoggedAndTheLoopGoesOn) {
  UiFixture f;
  orv::testing::LogCapture capture;
  bool after = false;
  f.loop->post([] { orv::panic("broken"); });
  f.loop->post([&] { after = true; });
  f.loop->run_pending();
  EXPECT_TRUE(after);
  EXPECT_EQ(capture.messages("orv_ui::loop"), (std::vector<std::string>{"posted work failed: broken"}));
}

TEST(Loop, ANestedPumpRunsInputButNeverPostedWork) {
  UiFixture f;
  std::vector<std::string> log;
  show_press_logger(f, log);
  f.loop->post([&] {
    log.push_back("outer");
    f.loop->post([&] { log.push_back("posted during the wait"); });
    test_control::inject_pointer(*f.window, PointerPhase::down, {5, 5});
    f.loop->pump_excluding_posts();
    log.push_back("wait over");
  });
  f.loop->run_pending();
  EXPECT_EQ(log, (std::vector<std::string>{"outer", "press", "wait over", "posted during the wait"}));
}

TEST(Loop, ACaptureWaitPresentsFramesButLeavesPostedWorkQueued) {
  UiFixture f;
  Ref<Element> root = Element::make(Kind::grid);
  f.window->set_content(root);
  f.loop->run_pending();
  std::vector<std::string> log;
  root->add_handler(Event::pointer_pressed, [&](Element&, EventArgs&) { log.push_back("press"); });
  f.loop->post([&] { log.push_back("posted"); });
  f.loop->post_delayed(std::chrono::milliseconds(0), [&] { log.push_back("timer"); });
  test_control::inject_pointer(*f.window, PointerPhase::down, {5, 5});
  root->set(Prop::background, solid(kWhite));
  ASSERT_TRUE(f.window->needs_render());
  // The virtual clock stands still: every pass presents one frame.
  EXPECT_EQ(f.loop->pump_until_presented(3, std::chrono::milliseconds(4000)), 3);
  EXPECT_FALSE(f.window->needs_render());
  EXPECT_EQ(log, std::vector<std::string>{"press"});
  f.loop->run_pending();
  EXPECT_EQ(log, (std::vector<std::string>{"press", "posted", "timer"}));
}

TEST(Loop, ACaptureWaitOnTheSteadyClockEndsAtItsLimit) {
  Loop loop(make_headless_driver({.virtual_clock = false}));
  auto window = Window::open(loop, {});
  ASSERT_TRUE(window);
  loop.publish(**window);
  // At 60 frames a second, 30 ms hold two or three frames, never a thousand.
  const int frames = loop.pump_until_presented(1000, std::chrono::milliseconds(30));
  EXPECT_GE(frames, 1);
  EXPECT_LT(frames, 1000);
}

TEST(Loop, InjectedInputAndPostsShareOneQueueInArrivalOrder) {
  UiFixture f;
  std::vector<std::string> log;
  show_press_logger(f, log);
  f.loop->post([&] { log.push_back("post 1"); });
  test_control::inject_pointer(*f.window, PointerPhase::down, {5, 5});
  f.loop->post([&] { log.push_back("post 2"); });
  f.loop->run_pending();
  EXPECT_EQ(log, (std::vector<std::string>{"post 1", "press", "post 2"}));
}

// Input queued for a window that a key in another window closes goes with
// it, in a turn of the loop as in a nested pump, even when the window
// opened in its place has its address (as the allocator usually gives it).
TEST(Loop, InputForAWindowClosedMidTurnReachesNoWindowOpenedInItsPlace) {
  const struct {
    const char* what;
    void (*pump)(Loop&);
  } cases[] = {
      {"a turn", [](Loop& loop) { loop.run_pending(); }},
      {"a nested pump", [](Loop& loop) { loop.pump_excluding_posts(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UiFixture f;
    std::unique_ptr<Window> closing = std::move(*Window::open(*f.loop, {"closing", {200, 100}, 1.0})), opened;
    Window* queued_for = closing.get();
    std::vector<std::uint32_t> heard;
    Ref<Element> main_content = Element::make(Kind::grid);
    f.window->set_content(main_content);
    main_content->add_handler(Event::key_down, [&](Element&, EventArgs&) {
      closing.reset();
      opened = std::move(*Window::open(*f.loop, {"opened", {200, 100}, 1.0}));
      Ref<Element> content = Element::make(Kind::grid);
      opened->set_content(content);
      content->add_handler(Event::key_down, [&](Element&, EventArgs& args) { heard.push_back(args.key().key); });
    });
    f.loop->enqueue_input(*f.window, KeyInput{true, {kKeyEnter, false, 0}});
    f.loop->enqueue_input(*queued_for, KeyInput{true, {kKeyEscape, false, 0}});
    f.loop->enqueue_message(*queued_for, {WindowMessage::Type::resized, {50, 50}});
    c.pump(*f.loop);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(opened->client_size().width, 200);
  }
}

// A handler may close the very window its input or layout news came to (a
// dialog window's Enter, its Close button, a page that gives up as it
// loads, a drag's target): the input or news ends there, and nothing of the
// closed window, or of the tree it held, is read after the handler (ASan
// sees any such read).
TEST(Loop, AHandlerMayCloseTheWindowItsInputCameTo) {
  enum class Input {
    enter, text, press, click, double_click, hover, tab, tab_in, resize, leave, manipulate, touch_pan, chained_pan,
    hold_and_slide,
    drag_away, drag_in, drag_deactivated, deferred_drag,
    // The target arrives, and its first layout comes with a paint or with
    // what comes next.
    arrive, arrive_click, arrive_key, arrive_drop, arrive_snapshot, arrive_tab, arrive_menu
  };
  const struct {
    const char* what;
    Kind kind;    // the element at the window's corner
    Event event;  // whose handler closes the window
    Input input;
    bool focused;  // the element has the focus first
    // Which of the event's hearings closes, if not the first (and what the
    // handler does before it closes).
    bool (*closes)(const EventArgs&) = nullptr;
  } cases[] = {
      {"a text box's Enter", Kind::text_box, Event::key_down, Input::enter, true},
      {"a preview of Enter", Kind::text_box, Event::preview_key_down, Input::enter, true},
      {"a character typed", Kind::text_box, Event::character_received, Input::text, true},
      {"a press", Kind::border, Event::pointer_pressed, Input::press, false},
      {"a release", Kind::border, Event::pointer_released, Input::click, false},
      {"a button's click", Kind::button, Event::click, Input::click, false},
      {"a check box toggled by a click", Kind::check_box, Event::checked, Input::click, false},
      {"a tap", Kind::border, Event::tapped, Input::click, false},
      {"a text box's double tap", Kind::text_box, Event::double_tapped, Input::double_click, false},
      {"the pointer entering", Kind::border, Event::pointer_entered, Input::hover, false},
      {"a Tab's lost focus", Kind::text_box, Event::lost_focus, Input::tab, true},
      {"a Tab's got focus", Kind::text_box, Event::got_focus, Input::tab_in, false},
      {"a new size", Kind::border, Event::size_changed, Input::resize, false},
      {"an element arriving", Kind::border, Event::loaded, Input::arrive, false},
      {"an element arriving before a click", Kind::border, Event::loaded, Input::arrive_click, false},
      {"an element arriving before a key", Kind::border, Event::loaded, Input::arrive_key, false},
      {"an element arriving before a drop from outside", Kind::border, Event::loaded, Input::arrive_drop, false},
      {"an element arriving before a snapshot", Kind::border, Event::loaded, Input::arrive_snapshot, false},
      {"an element arriving as Tab scrolls to the focus", Kind::border, Event::loaded, Input::arrive_tab, false},
      {"an element arriving as a menu opens", Kind::border, Event::loaded, Input::arrive_menu, false},
      {"an element leaving", Kind::border, Event::unloaded, Input::leave, false},
      {"a manipulation starting", Kind::border, Event::manipulation_started, Input::manipulate, false},
      {"a manipulation's move that completes it", Kind::border, Event::manipulation_delta, Input::manipulate, false,
       [](const EventArgs& a) {
         std::get<ManipulationData>(a.payload).complete();
         return true;
       }},
      {"a touch pan starting", Kind::scroll_viewer, Event::direct_manipulation_started, Input::touch_pan, false},
      {"a touch pan handed on to the viewer around", Kind::scroll_viewer, Event::direct_manipulation_completed,
       Input::chained_pan, false},
      {"a hold cancelled by a slide", Kind::border, Event::holding, Input::hold_and_slide, false,
       [](const EventArgs& a) { return std::get<HoldingData>(a.payload).state == HoldingState::canceled; }},
      {"a drag leaving for another target", Kind::border, Event::drag_leave, Input::drag_away, false},
      {"a drag let go of as it arrives", Kind::border, Event::drag_enter, Input::drag_in, false},
      {"a drag ended by the window's deactivation", Kind::border, Event::drag_leave, Input::drag_deactivated, false},
      {"a drag whose start was deferred past its release", Kind::border, Event::drag_enter, Input::deferred_drag, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UiFixture f;
    std::unique_ptr<Window> closing = std::move(*Window::open(*f.loop, {"closing", {200, 100}, 1.0}));
    Window& window = *closing;
    Ref<Element> canvas = Element::make(Kind::canvas);
    Ref<Element> target = testing_support::box(c.kind, 0, 0, 100, 50);
    if (c.kind == Kind::border) target->set(Prop::background, solid(kWhite));
    const bool arrives = c.input >= Input::arrive;
    if (!arrives) {
      ASSERT_TRUE(canvas->append_child(target));
    }
    // What else is in the window is held by the window alone, as a
    // program's tree is: closing it frees them.
    if (c.input == Input::tab || c.input == Input::tab_in) {
      ASSERT_TRUE(canvas->append_child(testing_support::box(Kind::text_box, 0, 60, 100, 30)));
    }
    if (c.input == Input::touch_pan || c.input == Input::chained_pan) {
      // The chained pan's target has a little room, and the viewer around it more.
      Ref<Element> tall = testing_support::box(Kind::border, 0, 0, 100, c.input == Input::touch_pan ? 500 : 60);
      tall->set(Prop::background, solid(kWhite));
      ASSERT_TRUE(target->set_child(tall));
    }
    if (c.input == Input::chained_pan) {
      ASSERT_TRUE(canvas->remove_child(*target));
      Ref<Element> outer = testing_support::box(Kind::scroll_viewer, 0, 0, 100, 50);
      Ref<Element> column = testing_support::box(Kind::canvas, 0, 0, 100, 200);
      ASSERT_TRUE(column->append_child(target));
      ASSERT_TRUE(outer->set_child(column));
      ASSERT_TRUE(canvas->append_child(outer));
    }
    if (c.input == Input::arrive_tab) {
      // Tab goes from a box to one below a viewer's view.
      ASSERT_TRUE(canvas->append_child(testing_support::box(Kind::text_box, 120, 0, 80, 30)));
      Ref<Element> viewer = testing_support::box(Kind::scroll_viewer, 0, 0, 100, 50);
      Ref<Element> column = testing_support::box(Kind::canvas, 0, 0, 100, 300);
      Ref<Element> stop = testing_support::box(Kind::text_box, 0, 200, 100, 30);
      stop->add_handler(Event::got_focus, [&](Element& self, EventArgs&) {
        if (self.window()) (void)self.window()->content()->append_child(target);
      });
      ASSERT_TRUE(column->append_child(stop));
      ASSERT_TRUE(viewer->set_child(column));
      ASSERT_TRUE(canvas->append_child(viewer));
    }
    if (c.input == Input::drag_away) {
      // A drop target around what the pointer is over.
      Ref<Element> inside = testing_support::box(Kind::border, 120, 0, 80, 50);
      inside->set(Prop::background, solid(kWhite));
      ASSERT_TRUE(canvas->append_child(inside));
    }
    if (c.input == Input::drag_away || c.input == Input::drag_in || c.input == Input::deferred_drag) {
      canvas->set(Prop::background, solid(kWhite));
      canvas->set(Prop::allow_drop, c.input == Input::drag_away);
      canvas->set(Prop::can_drag, c.input != Input::drag_away);
    }
    // The drag's source fills its package later, as one that reads a file does.
    std::function<void()> fill_package;
    if (c.input == Input::deferred_drag)
      canvas->add_handler(Event::drag_starting, [&](Element&, EventArgs& args) {
        fill_package = std::get<std::shared_ptr<DragEvent>>(args.payload)->take_deferral();
      });
    window.set_content(std::exchange(canvas, nullptr));
    window.update_layout();
    if (c.focused) {
      ASSERT_TRUE(window.focus(*target, FocusState::keyboard));
    }
    int heard = 0;
    target->add_handler(c.event, [&](Element&, EventArgs& args) {
      if (c.closes && !c.closes(args)) return;
      ++heard;
      closing.reset();
    });
    // The target of a Tab is held by the window alone too: the focus moves
    // to what the program's tree holds.
    const Weak<Element> kept(target);
    if (c.input == Input::tab_in) target = nullptr;
    switch (c.input) {
      case Input::enter:
        test_control::inject_key(window, kKeyEnter, true);
        test_control::inject_key(window, kKeyEnter, false);
        break;
      case Input::text: test_control::inject_text(window, "ab"); break;
      case Input::press: test_control::inject_pointer(window, PointerPhase::down, {10, 10}); break;
      case Input::click: test_control::click_at(window, {10, 10}); break;
      case Input::double_click:
        test_control::click_at(window, {10, 10});
        test_control::click_at(window, {10, 10});
        break;
      case Input::hover: test_control::inject_pointer(window, PointerPhase::move, {10, 10}); break;
      case Input::tab: test_control::inject_key(window, kKeyTab, true); break;
      case Input::tab_in:  // from the box below to the target
        ASSERT_TRUE(window.focus(*window.content()->children().back(), FocusState::keyboard));
        test_control::inject_key(window, kKeyTab, true);
        break;
      case Input::resize: target->set(Prop::width, 80.0); break;
      case Input::arrive:
      case Input::arrive_click:
      case Input::arrive_key:
      case Input::arrive_drop:
      case Input::arrive_snapshot:
      case Input::arrive_menu:
        ASSERT_TRUE(window.content()->append_child(target));
        if (c.input == Input::arrive_click) test_control::click_at(window, {10, 10});
        if (c.input == Input::arrive_key) test_control::inject_key(window, kKeyEnter, true);
        if (c.input == Input::arrive_drop) test_control::inject_outside_drop(window, {10, 10}, std::make_shared<DataPackage>());
        if (c.input == Input::arrive_snapshot) (void)window.snapshot();
        if (c.input == Input::arrive_menu) {
          MenuEntry open;
          open.text = "Open";
          const Ref<Element> menu = make_menu_flyout({open});
          (void)show_menu_flyout(*menu, *window.content(), {10, 60});
        }
        break;
      case Input::arrive_tab:  // the stop adds the target
        ASSERT_TRUE(window.focus(*window.content()->children().front(), FocusState::keyboard));
        test_control::inject_key(window, kKeyTab, true);
        break;
      case Input::leave: ASSERT_TRUE(window.content()->remove_child(*target)); break;
      case Input::manipulate:
        target->set(Prop::manipulation_mode, std::int64_t{1});
        test_control::inject_pointer(window, PointerPhase::down, {10, 10});
        test_control::inject_pointer(window, PointerPhase::move, {40, 10});
        break;
      case Input::touch_pan:
        test_control::inject_pointer(window, PointerPhase::down, {10, 40}, PointerDevice::touch);
        test_control::inject_pointer(window, PointerPhase::move, {10, 10}, PointerDevice::touch);
        break;
      case Input::chained_pan:
        // The first move takes the target to its end, the second goes on in the viewer around it.
        test_control::inject_pointer(window, PointerPhase::down, {10, 45}, PointerDevice::touch);
        test_control::inject_pointer(window, PointerPhase::move, {10, 30}, PointerDevice::touch);
        test_control::inject_pointer(window, PointerPhase::move, {10, 20}, PointerDevice::touch);
        break;
      case Input::hold_and_slide:
        test_control::inject_pointer(window, PointerPhase::down, {10, 10}, PointerDevice::touch);
        f.loop->advance(600ms);
        test_control::inject_pointer(window, PointerPhase::move, {40, 10}, PointerDevice::touch);
        break;
      case Input::drag_away:
      case Input::drag_deactivated:
        // The target is both where the drag starts and where it is first over.
        target->set(Prop::can_drag, true);
        target->set(Prop::allow_drop, true);
        test_control::inject_pointer(window, PointerPhase::down, {10, 10});
        test_control::inject_pointer(window, PointerPhase::move, {40, 10});
        if (c.input == Input::drag_away) test_control::inject_pointer(window, PointerPhase::move, {150, 10});
        else f.loop->enqueue_message(window, {WindowMessage::Type::deactivated, {}});
        break;
      case Input::drag_in:
        // Dragged from the window's background, let go over the target
        // without a move over it first.
        target->set(Prop::allow_drop, true);
        test_control::inject_pointer(window, PointerPhase::down, {150, 10});
        test_control::inject_pointer(window, PointerPhase::move, {180, 10});
        test_control::inject_pointer(window, PointerPhase::up, {10, 10});
        break;
      case Input::deferred_drag:
        // Dragged from the window's background onto the target and let go
        // there before the source has its package ready.
        target->set(Prop::allow_drop, true);
        test_control::inject_pointer(window, PointerPhase::down, {150, 10});
        test_control::inject_pointer(window, PointerPhase::move, {40, 10});
        test_control::inject_pointer(window, PointerPhase::up, {40, 10});
        f.loop->run_pending();
        ASSERT_TRUE(fill_package);
        fill_package();
        break;
    }
    f.loop->run_pending();
    EXPECT_FALSE(closing);
    EXPECT_EQ(heard, 1);
    if (target) EXPECT_EQ(target->window(), nullptr);
    else EXPECT_TRUE(kept.expired());
  }
}

}  // namespace
}  // namespace orv_ui
