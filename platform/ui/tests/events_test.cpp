/*
 * Drives a test window with injected pointer, key and text input and checks which elements hear of
 * it, in what order and with what effect. Handlers log or count what reaches them, and settle()
 * lets pending input and layout finish before results are read. The cases cover event routing,
 * pointer capture, hover, loading and unloading, button clicks, focus, text input and list
 * selection. Two fixtures, Nested and HeldInARow, build trees at known positions, and the injected
 * coordinates depend on those numbers. Capture is looked up as pointer 1, the id the injected
 * pointer carries.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "orv/ui/content_dialog.hpp"
#include "orv/ui/input.hpp"
#include "ui_fixture.hpp"

namespace orv_ui {
namespace {

using testing_support::box;
using testing_support::make;
using testing_support::UiFixture;
namespace tc = test_control;

// root canvas (with background) > panel border (with background) > leaf text
struct Nested : UiFixture {
  // The panel covers x from 10 to 210 and y from 10 to 110, with the leaf at its top left. So {15,
  // 15} lands on the leaf, while {300, 250} lands on the root alone. The final settle() lays the
  // tree out, which has to happen before a test can aim at a position.
  Nested() {
    root = make(Kind::canvas);
    root->set(Prop::background, solid(kWhite));
    panel = box(Kind::border, 10, 10, 200, 100);
    panel->set(Prop::background, solid(kBlack));
    leaf = make(Kind::text_block);
    leaf->set(Prop::text, std::string("leaf"));
    (void)root->append_child(panel);
    (void)panel->set_child(leaf);
    window->set_content(root);
    settle();
  }
  // Appends tag to log whenever ev reaches e, and with handle also marks the event as handled.
  // handled_too asks to be called even for events that are handled already. The handler keeps this
  // and the bare tag pointer, so both must outlive the element's use: pass string literals, and do
  // not let elements outlast the fixture.
  void record(Element& e, Event ev, const char* tag, bool handle = false, bool handled_too = false) {
    e.add_handler(ev, [this, tag, handle](Element&, EventArgs& a) {
      log.push_back(tag);
      if (handle) a.handled = true;
    }, handled_too);
  }
  // These are owning references beside those of the tree. An element taken out of the tree
  // therefore lives on until a test also clears the member here.
  Ref<Element> root, panel, leaf;
  std::vector<std::string> log;
};

TEST(RoutedEvents, BubbleFromTheSourceAndStopAtHandledUnlessHandledToo) {
  Nested f;
  f.record(*f.leaf, Event::pointer_pressed, "leaf");
  f.record(*f.panel, Event::pointer_pressed, "panel", /*handle=*/true);
  f.record(*f.root, Event::pointer_pressed, "root");
  f.record(*f.root, Event::pointer_pressed, "root-too", false, /*handled_too=*/true);
  Element* source = nullptr;
  f.leaf->add_handler(Event::pointer_pressed, [&](Element&, EventArgs& a) { source = a.original_source; });
  // The press starts at the leaf and climbs. The panel marks it handled, so the root's plain
  // handler is passed over, while the one registered for handled events still runs.
  tc::inject_pointer(*f.window, PointerPhase::down, {15, 15});
  f.settle();
  EXPECT_EQ(f.log, (std::vector<std::string>{"leaf", "panel", "root-too"}));
  EXPECT_EQ(source, f.leaf.get());
}

TEST(RoutedEvents, PreviewKeysTunnelFromTheRootThenKeysBubble) {
  Nested f;
  // The button takes the leaf's place because keys start from the focused element, and a text
  // block cannot take the focus.
  Ref<Element> button = make(Kind::button);
  (void)f.panel->set_child(button);
  f.settle();
  ASSERT_TRUE(f.window->focus(*button));
  f.record(*f.root, Event::preview_key_down, "root-preview");
  f.record(*button, Event::preview_key_down, "button-preview");
  f.record(*button, Event::key_down, "button-key");
  f.record(*f.root, Event::key_down, "root-key");
  // One key down makes two trips: the preview goes from the root down to the button, then key_down
  // goes from the button up to the root.
  tc::inject_key(*f.window, 'A', true);
  f.settle();
  EXPECT_EQ(f.log, (std::vector<std::string>{"root-preview", "button-preview", "button-key", "root-key"}));
}

TEST(RoutedEvents, AHandledPreviewStillReachesHandledTooKeyHandlers) {
  Nested f;
  f.record(*f.root, Event::preview_key_down, "preview", /*handle=*/true);
  f.record(*f.root, Event::key_down, "key");
  f.record(*f.root, Event::key_down, "key-too", false, true);
  // Nothing has the focus in this tree, and the root receives the key all the same. The handled
  // mark set on the preview carries over to key_down, which is why the plain "key" handler stays
  // silent.
  tc::inject_key(*f.window, 'A', true);
  f.settle();
  EXPECT_EQ(f.log, (std::vector<std::string>{"preview", "key-too"}));
}

TEST(RoutedEvents, CapturedPointerGetsMovesOutsideItAndLosesCaptureOnRelease) {
  Nested f;
  f.leaf->add_handler(Event::pointer_pressed, [&](Element& e, EventArgs& a) {
    f.window->capture_pointer(e, a.pointer().pointer_id);
  });
  f.record(*f.leaf, Event::pointer_moved, "leaf-move");
  f.record(*f.root, Event::pointer_moved, "root-move");
  f.record(*f.leaf, Event::pointer_capture_lost, "lost");
  tc::inject_pointer(*f.window, PointerPhase::down, {15, 15});
  // This point is well outside the panel, so without the capture the leaf would not hear of the
  // move. With it the move starts at the leaf and still bubbles to the root.
  tc::inject_pointer(*f.window, PointerPhase::move, {350, 250});
  f.settle();
  EXPECT_EQ(f.window->pointer_capture(1), f.leaf.get());
  // The loss is raised inside this call: the log is compared next, with no settle() in between.
  f.window->release_pointer_capture(1);
  EXPECT_EQ(f.log, (std::vector<std::string>{"leaf-move", "root-move", "lost"}));
  EXPECT_EQ(f.window->pointer_capture(1), nullptr);
}

TEST(RoutedEvents, ACapturingElementThatLeavesTheTreeLosesTheCaptureWithThePointersLastState) {
  Nested f;
  f.leaf->add_handler(Event::pointer_pressed, [&](Element& e, EventArgs& a) {
    f.window->capture_pointer(e, a.pointer().pointer_id);
  });
  std::vector<PointerData> lost;
  f.leaf->add_handler(Event::pointer_capture_lost, [&](Element&, EventArgs& a) { lost.push_back(a.pointer()); });
  tc::inject_pointer(*f.window, PointerPhase::down, {15, 15});
  // Gives the pointer a last state that differs from the press, so the check on the position can
  // tell the two apart.
  tc::inject_pointer(*f.window, PointerPhase::move, {40, 30});
  f.settle();
  (void)f.panel->set_child(nullptr);
  // Leaving the tree does not end the capture on the spot, since the element might be put back in
  // the same turn. It ends here, once the tree has settled without the leaf.
  f.settle();
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0].pointer_id, 1u);
  // Removal brings no pointer input of its own, so the event carries the position of the last move
  // and not that of the press at {15, 15}.
  EXPECT_EQ(lost[0].position, (Point{40, 30}));
  EXPECT_EQ(f.window->pointer_capture(1), nullptr);
}

// A row of pointer-held things under a row of 40 pixels: a slider, a button,
// and a pad that captures the pointer itself, as an app's drag does.
struct HeldInARow : UiFixture {
  // Stacks a border 40 high over a row of three controls, each 32 high and 100 wide. The slider
  // and the button capture the pointer by themselves when pressed. A border does not, so the pad
  // does it in a handler.
  HeldInARow() {
    root = make(Kind::stack_panel);
    row = make(Kind::stack_panel);
    (void)root->append_child(sized(make(Kind::border), 40));
    for (Ref<Element> e : {slider, button, pad}) (void)row->append_child(sized(e, 32));
    slider->set(Prop::maximum, 100.0);
    pad->set(Prop::background, solid(kBlack));
    pad->add_handler(Event::pointer_pressed, [this](Element& e, EventArgs& a) {
      window->capture_pointer(e, a.pointer().pointer_id);
    });
    (void)root->append_child(row);
    window->set_content(root);
    settle();
  }
  // Returns the element it was given, so that creating, sizing and appending fit in one
  // expression.
  static Ref<Element> sized(Ref<Element> e, double height) {
    e->set(Prop::width, 100.0);
    e->set(Prop::height, height);
    return e;
  }
  // What the backends do to place a row at the top: they can only append.
  void insert_row_above() {
    (void)root->insert_child(0, sized(make(Kind::border), 40));
    // The row is out of the tree from here to the append below, with no layout between the two.
    // That gap is what a held control has to survive.
    ASSERT_TRUE(root->remove_child(*row));
    (void)root->append_child(row);
  }
  // A point of an element in window coordinates.
  static Point at(const Element& e, double x) { return e.transform_to_window().apply({x, 16}); }

  Ref<Element> root, row;
  // Initialised here and not in the constructor's body, because the body already loops over them
  // to fill the row.
  Ref<Element> slider = make(Kind::slider), button = make(Kind::button), pad = make(Kind::border);
};

TEST(PointerCapture, AHeldControlWhoseRowIsPutBackInTheSameTurnKeepsThePointerAndItsPress) {
  // Walks over pointers to members, not elements, because each pass needs a fresh fixture and then
  // picks its control out of it.
  for (Ref<Element> HeldInARow::*held : {&HeldInARow::slider, &HeldInARow::button, &HeldInARow::pad}) {
    HeldInARow f;
    Element& e = *(f.*held);
    SCOPED_TRACE(kind_name(e.kind()));
    int moved = 0, released = 0, lost = 0, clicks = 0;
    // The trailing true counts moves and releases that the control has already marked as handled,
    // which would otherwise be missed.
    e.add_handler(Event::pointer_moved, [&](Element&, EventArgs&) { ++moved; }, true);
    e.add_handler(Event::pointer_released, [&](Element&, EventArgs&) { ++released; }, true);
    e.add_handler(Event::pointer_capture_lost, [&](Element&, EventArgs&) { ++lost; });
    e.add_handler(Event::click, [&](Element&, EventArgs&) { ++clicks; });
    const Point pressed_at = HeldInARow::at(e, 20);
    tc::inject_pointer(*f.window, PointerPhase::down, pressed_at);
    f.settle();
    // Read after the press, because pressing a slider may move its thumb by itself. What is
    // compared later is the effect of the move alone.
    const double value = f.slider->get_double(Prop::range_value);

    f.insert_row_above();
    f.settle();
    EXPECT_EQ(f.window->pointer_capture(1), &e);
    // The new border is 40 high and goes in at the top, so the whole row sits 40 lower. Points on
    // the element must be worked out again from here on, which at() does from the current
    // transform.
    EXPECT_EQ(HeldInARow::at(e, 20).y, pressed_at.y + 40);
    // Off the element and back onto it where it now is, then released there.
    tc::inject_pointer(*f.window, PointerPhase::move, {390, 290});
    // The pointer went down at x 20 and is now at x 80 of the same element, so a slider that still
    // follows it must show a higher value.
    tc::inject_pointer(*f.window, PointerPhase::move, HeldInARow::at(e, 80));
    f.settle();
    EXPECT_EQ(moved, 2) << "a captured pointer's moves reach it wherever they are";
    EXPECT_EQ(lost, 0) << "nothing ended mid-press";
    if (&e == f.slider.get()) {
      EXPECT_GT(f.slider->get_double(Prop::range_value), value) << "the thumb follows";
    }
    tc::inject_pointer(*f.window, PointerPhase::up, HeldInARow::at(e, 80));
    f.settle();
    EXPECT_EQ(released, 1);
    EXPECT_EQ(lost, 1) << "the release ends the capture";
    // The button clicks although the pointer left it for a while: what counts is that the press
    // survived and the release came over it. The slider and the pad have no click to give.
    EXPECT_EQ(clicks, &e == f.button.get() ? 1 : 0);
  }
}

TEST(PointerCapture, OutAcrossALayoutCapturedElsewhereOrReleasedMeanwhileTheCaptureEnds) {
  // What happens between taking the row out and putting it back. Any one of these ends the
  // capture, unlike the uninterrupted move in the previous test.
  enum class Meanwhile { layout, captured_elsewhere, released };
  struct Case {
    const char* what;
    Meanwhile meanwhile;
  };
  for (Ref<Element> HeldInARow::*held : {&HeldInARow::slider, &HeldInARow::button, &HeldInARow::pad}) {
    for (const Case c : {Case{"out across a layout", Meanwhile::layout},
                         Case{"captured elsewhere meanwhile", Meanwhile::captured_elsewhere},
                         Case{"released meanwhile", Meanwhile::released}}) {
      HeldInARow f;
      Element& e = *(f.*held);
      SCOPED_TRACE(std::string(kind_name(e.kind())) + ", " + c.what);
      int lost = 0, clicks = 0;
      e.add_handler(Event::pointer_capture_lost, [&](Element&, EventArgs&) { ++lost; });
      e.add_handler(Event::click, [&](Element&, EventArgs&) { ++clicks; });
      tc::inject_pointer(*f.window, PointerPhase::down, HeldInARow::at(e, 20));
      f.settle();
      const double value = f.slider->get_double(Prop::range_value);
      // The 40-pixel border stays in the tree while the row is out, so it is able to take the
      // capture over.
      Element& other = *f.root->children()[0];
      ASSERT_TRUE(f.root->remove_child(*f.row));
      // The timing is the point of the test: this runs while the row is out of the tree, before
      // the append below brings it back.
      switch (c.meanwhile) {
        case Meanwhile::layout: f.settle(); break;
        case Meanwhile::captured_elsewhere: ASSERT_TRUE(f.window->capture_pointer(other, 1)); break;
        case Meanwhile::released: f.window->release_pointer_capture(1); break;
      }
      (void)f.root->append_child(f.row);
      f.settle();
      EXPECT_EQ(f.window->pointer_capture(1), c.meanwhile == Meanwhile::captured_elsewhere ? &other : nullptr);
      // One loss in each case, even where there are two grounds for it, such as leaving the tree
      // and being released as well.
      EXPECT_EQ(lost, 1);
      // The press ended with its capture: what follows neither moves the
      // thumb nor clicks.
      tc::inject_pointer(*f.window, PointerPhase::move, HeldInARow::at(e, 80));
      // The release lands on the element where it now is. For the button this would be a click if
      // the press had outlived its capture.
      tc::inject_pointer(*f.window, PointerPhase::up, HeldInARow::at(e, 80));
      f.settle();
      // value was read after the press, so equality means the move to x 80 did not drag the thumb.
      EXPECT_EQ(f.slider->get_double(Prop::range_value), value);
      EXPECT_EQ(clicks, 0);
    }
  }
}

// A control whose own handler captured the pointer on its press is
// captured again as the button it is: capturing what already holds the
// pointer loses it nothing, so the release is the only loss it hears.
TEST(PointerCapture, CapturingWhatHoldsThePointerAgainLosesItNothing) {
  UiFixture f;
  Ref<Element> root = make(Kind::canvas), button = box(Kind::button, 20, 20, 100, 40);
  (void)root->append_child(button);
  f.window->set_content(root);
  int lost = 0, clicks = 0;
  button->add_handler(Event::pointer_pressed, [&](Element& e, EventArgs& a) {
    f.window->capture_pointer(e, a.pointer().pointer_id);
  });
  button->add_handler(Event::pointer_capture_lost, [&](Element&, EventArgs&) { ++lost; });
  button->add_handler(Event::click, [&](Element&, EventArgs&) { ++clicks; });
  f.settle();
  tc::inject_pointer(*f.window, PointerPhase::down, {30, 30});
  f.settle();
  // By now the pointer has been captured twice for the same button, once by the handler and once
  // by the button's own press.
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(f.window->pointer_capture(1), button.get());
  tc::inject_pointer(*f.window, PointerPhase::up, {30, 30});
  f.settle();
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(clicks, 1);
}

TEST(RoutedEvents, EnteredAndExitedFollowTheHoverPath) {
  Nested f;
  f.record(*f.panel, Event::pointer_entered, "panel-in");
  f.record(*f.panel, Event::pointer_exited, "panel-out");
  f.record(*f.root, Event::pointer_exited, "root-out");
  // The first move enters the panel, and the second stays inside it and raises nothing. The third
  // is off the panel but still over the root, so the panel is exited and "root-out" is never
  // logged.
  tc::inject_pointer(*f.window, PointerPhase::move, {15, 15});
  tc::inject_pointer(*f.window, PointerPhase::move, {16, 16});
  tc::inject_pointer(*f.window, PointerPhase::move, {300, 250});
  f.settle();
  EXPECT_EQ(f.log, (std::vector<std::string>{"panel-in", "panel-out"}));
}

// An entered or exited handler may take an element off the hover path and
// drop it (a row rebuilt on hover, then measured): the rest of the path
// still hears of the pointer, and nothing dropped is read (ASan sees any
// such read).
TEST(RoutedEvents, AHoverHandlerMayDropAnElementOnTheHoverPath) {
  // Two ways for the panel to vanish just as the pointer is about to enter it: from a handler that
  // runs on entering, or from one that runs on leaving the previous element.
  const struct {
    const char* what;
    bool from_sibling;  // the pointer comes from a sibling of the panel, whose exit drops it
  } cases[] = {{"the root's entered", false}, {"a sibling's exited", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Nested f;
    Ref<Element> sibling = box(Kind::border, 250, 10, 50, 50);
    sibling->set(Prop::background, solid(kBlack));
    ASSERT_TRUE(f.root->append_child(sibling));
    f.settle();
    // Starting on the sibling means the root has been entered already, so the next move begins
    // with the sibling's exit. Without this step the root's entered event comes first.
    if (c.from_sibling) {
      tc::inject_pointer(*f.window, PointerPhase::move, {260, 20});
      f.settle();
    }
    // A weak reference lets the test watch the panel without keeping it alive, which would hide a
    // read of a dropped element.
    Weak<Element> panel(f.panel);
    auto drop_panel = [&](Element&, EventArgs&) {
      // The lock yields null once the panel is gone, so a second call of the handler has nothing
      // to remove.
      if (Ref<Element> p = panel.lock()) (void)f.root->remove_child(*p);
      // Gives up the fixture's own reference. Together with the removal from the root this leaves
      // no lasting owner, and the panel can be destroyed.
      f.panel = nullptr;
      f.window->update_layout();  // as a program asking for a size does: the panel goes now
    };
    if (c.from_sibling) sibling->add_handler(Event::pointer_exited, drop_panel);
    else f.root->add_handler(Event::pointer_entered, drop_panel);
    f.record(*f.leaf, Event::pointer_entered, "leaf-in");
    tc::inject_pointer(*f.window, PointerPhase::move, {15, 15});
    f.settle();
    EXPECT_TRUE(panel.expired());
    // The leaf outlives its panel because f.leaf still holds it, and it hears of the pointer
    // although its parent was dropped midway along the path.
    EXPECT_EQ(f.log, std::vector<std::string>{"leaf-in"});
  }
}

TEST(Lifecycle, LoadedAfterFirstLayoutSizeChangedOnEveryChangeUnloadedOnRemoval) {
  UiFixture f;
  Ref<Element> root = make(Kind::grid), child = make(Kind::border);
  std::vector<std::string> log;
  child->add_handler(Event::loaded, [&](Element& e, EventArgs&) {
    log.push_back("loaded " + std::to_string(int(e.actual_size().width)));
  });
  child->add_handler(Event::unloaded, [&](Element&, EventArgs&) { log.push_back("unloaded"); });
  child->add_handler(Event::size_changed, [&](Element&, EventArgs& a) {
    auto& s = std::get<SizeData>(a.payload);
    log.push_back("size " + std::to_string(int(s.previous.width)) + "->" + std::to_string(int(s.current.width)));
  });
  (void)root->append_child(child);
  f.window->set_content(root);
  // Being in the window's tree is not enough to count as loaded: the first layout has to run.
  EXPECT_FALSE(child->is_loaded());
  f.window->update_layout();
  EXPECT_TRUE(child->is_loaded());
  f.window->resize({300, 300});
  f.window->update_layout();
  // A second layout at the same size must add nothing to the log.
  f.window->update_layout();
  (void)root->remove_child(*child);
  f.window->update_layout();
  EXPECT_FALSE(child->is_loaded());
  // The window starts out 400 wide. The first layout reports the size before it reports loaded,
  // the resize gives a single 400->300, and the removal is reported by the layout after it.
  EXPECT_EQ(log, (std::vector<std::string>{"size 0->400", "loaded 400", "size 400->300", "unloaded"}));
}

TEST(Lifecycle, PutBackBeforeTheNextLayoutStaysLoadedAndHearsNothing) {
  UiFixture f;
  Ref<Element> root = make(Kind::stack_panel), child = make(Kind::border), inner = make(Kind::border);
  (void)child->set_child(inner);
  (void)root->append_child(child);
  f.window->set_content(root);
  f.window->update_layout();
  std::vector<std::string> log;
  for (Element* e : {child.get(), inner.get()}) {
    // Built anew for each element and copied into the handlers, since the string is gone by the
    // time they run. The log is shared by reference.
    const std::string who = e == child.get() ? "child " : "inner ";
    e->add_handler(Event::loaded, [&log, who](Element&, EventArgs&) { log.push_back(who + "loaded"); });
    e->add_handler(Event::unloaded, [&log, who](Element&, EventArgs&) { log.push_back(who + "unloaded"); });
  }
  (void)root->insert_child(0, make(Kind::border));
  ASSERT_TRUE(root->remove_child(*child));
  (void)root->append_child(child);
  // The child was out and back between two layouts. The layout finds it in the tree as before, so
  // neither it nor the element inside it is told anything.
  f.window->update_layout();
  EXPECT_TRUE(child->is_loaded() && inner->is_loaded());
  EXPECT_TRUE(log.empty());
  // Out across a layout, it hears both.
  ASSERT_TRUE(root->remove_child(*child));
  // This layout runs while the child is out, so the absence is noticed and unloaded is raised.
  f.window->update_layout();
  (void)root->append_child(child);
  f.window->update_layout();
  // In both directions the outer element hears before the inner one.
  EXPECT_EQ(log, (std::vector<std::string>{"child unloaded", "inner unloaded", "child loaded", "inner loaded"}));
}

TEST(ButtonBehaviour, ClickOnReleaseInsideOnlyAndFromEnterAndSpace) {
  UiFixture f;
  Ref<Element> root = make(Kind::canvas);
  Ref<Element> button = box(Kind::button, 20, 20, 100, 40);
  Ref<Element> label = make(Kind::text_block);
  label->set(Prop::text, std::string("Go"));
  (void)button->set_child(label);
  (void)root->append_child(button);
  f.window->set_content(root);
  int clicks = 0;
  button->add_handler(Event::click, [&](Element&, EventArgs&) { ++clicks; });

  tc::click_at(*f.window, {30, 30});  // on the label: the press reaches the button
  f.settle();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(f.window->focused(), button.get()) << "a press focuses the button";

  // The button spans x 20 to 120 and y 20 to 60, so the press is inside it and the release at
  // {300, 200} is well outside.
  tc::inject_pointer(*f.window, PointerPhase::down, {30, 30});
  tc::inject_pointer(*f.window, PointerPhase::up, {300, 200});
  f.settle();
  EXPECT_EQ(clicks, 1) << "released outside: no click";

  // Both keys go down before the check, yet the count rises by one, from 1 to 2: that is Enter.
  // The click for Space follows with its release and makes 3.
  tc::inject_key(*f.window, kKeyEnter, true);
  tc::inject_key(*f.window, kKeySpace, true);
  f.settle();
  EXPECT_EQ(clicks, 2) << "Enter clicks on key down, Space waits for key up";
  tc::inject_key(*f.window, kKeySpace, false);
  f.settle();
  EXPECT_EQ(clicks, 3);

  button->set(Prop::is_enabled, false);
  tc::click_at(*f.window, {30, 30});
  f.settle();
  EXPECT_EQ(clicks, 3) << "a disabled button does not click";
}

// A press the system takes back (a touch it claims for a gesture of its
// own) ends there: the button shows unpressed, lets the pointer go, and the
// release that may still come clicks nothing.
TEST(ButtonBehaviour, ACanceledPressLeavesTheButtonUnpressedAndUnclicked) {
  UiFixture f;
  Ref<Element> root = make(Kind::canvas), button = box(Kind::button, 20, 20, 100, 40);
  (void)root->append_child(button);
  f.window->set_content(root);
  int clicks = 0;
  button->add_handler(Event::click, [&](Element&, EventArgs&) { ++clicks; });
  f.settle();
  tc::inject_pointer(*f.window, PointerPhase::down, {30, 30});
  f.settle();
  // Makes sure there is a press to cancel. Otherwise the checks after the cancel would pass
  // without testing anything.
  ASSERT_TRUE(f.window->is_pressed(*button));
  tc::inject_pointer(*f.window, PointerPhase::cancel, {30, 30});
  f.settle();
  EXPECT_FALSE(f.window->is_pressed(*button));
  EXPECT_EQ(f.window->pointer_capture(1), nullptr);
  // The late release falls on the button itself, so a press that was still remembered would click
  // here.
  tc::inject_pointer(*f.window, PointerPhase::up, {30, 30});
  f.settle();
  EXPECT_EQ(clicks, 0);
}

// Space clicks on its release, and only the control it went down on: the
// focus moved meanwhile (by the program, or Tab with Space held), the
// release reaches a control that was never pressed, which does nothing.
TEST(ButtonBehaviour, SpaceClicksOnlyTheControlItWentDownOn) {
  UiFixture f;
  Ref<Element> root = make(Kind::stack_panel), a = make(Kind::button), b = make(Kind::check_box);
  for (auto& e : {a, b}) (void)root->append_child(e);
  f.window->set_content(root);
  int clicks_a = 0, clicks_b = 0;
  a->add_handler(Event::click, [&](Element&, EventArgs&) { ++clicks_a; });
  b->add_handler(Event::click, [&](Element&, EventArgs&) { ++clicks_b; });
  f.settle();

  ASSERT_TRUE(f.window->focus(*a));
  // Space goes down on a and comes up on b. Neither control saw both halves, so neither may act.
  tc::inject_key(*f.window, kKeySpace, true);
  f.settle();
  ASSERT_TRUE(f.window->focus(*b));
  tc::inject_key(*f.window, kKeySpace, false);
  f.settle();
  EXPECT_EQ(clicks_a, 0) << "the press left with the focus";
  EXPECT_EQ(clicks_b, 0) << "never pressed";
  // A check box that took the release for a click would have turned itself on, so its state is
  // checked as well as its count.
  EXPECT_FALSE(b->get_bool(Prop::is_checked));

  // The focus is on b at this point. Space goes down there, Shift+Tab moves the focus back to a,
  // and the release reaches a, which was not pressed.
  tc::inject_key(*f.window, kKeySpace, true);
  tc::inject_key(*f.window, kKeyTab, true, kModShift);
  tc::inject_key(*f.window, kKeySpace, false);
  f.settle();
  EXPECT_EQ(f.window->focused(), a.get());
  EXPECT_EQ(clicks_a + clicks_b, 0) << "Tab with Space held";

  // The press does not come back with the focus.
  tc::inject_key(*f.window, kKeySpace, true);
  // Tab leads from a to b, and Shift+Tab back to a. The release does reach the control that Space
  // went down on, but losing the focus has already ended that press.
  tc::inject_key(*f.window, kKeyTab, true);
  tc::inject_key(*f.window, kKeyTab, true, kModShift);
  tc::inject_key(*f.window, kKeySpace, false);
  f.settle();
  EXPECT_EQ(f.window->focused(), a.get());
  EXPECT_EQ(clicks_a + clicks_b, 0) << "Tab away and back with Space held";

  // Held down, the key repeats: one release, one click.
  tc::inject_key(*f.window, kKeySpace, true);
  // The repeat is queued on the loop directly as a KeyInput, not through inject_key, and sits
  // between the press and the release.
  f.window->loop().enqueue_input(*f.window, KeyInput{true, {kKeySpace, true, 0}});
  tc::inject_key(*f.window, kKeySpace, false);
  f.settle();
  EXPECT_EQ(clicks_a, 1);
}

// Enter held down repeats its click on the control it went down on, and on
// no other: a dialog the first click opened takes the focus, and the held
// key must not answer it with its focused button.
TEST(ButtonBehaviour, AHeldEnterRepeatsOnlyOnTheControlItWentDownOn) {
  UiFixture f;
  Ref<Element> root = make(Kind::canvas), open = box(Kind::button, 10, 10, 80, 30);
  (void)root->append_child(open);
  f.window->set_content(root);
  // Declared out here so that the dialog outlives the click handler that creates it, and so that
  // the test can ask about it afterwards.
  std::shared_ptr<ContentDialog> dialog;
  std::vector<DialogResult> answers;
  int opened = 0;
  open->add_handler(Event::click, [&](Element&, EventArgs&) {
    // Counts the dialogs opened: a repeat that got back to this button would show as 2.
    ++opened;
    dialog = ContentDialog::make({"Delete?", nullptr, "Delete", "", "Keep"});
    dialog->show(*root, [&](DialogResult result) { answers.push_back(result); });
  });
  f.settle();
  ASSERT_TRUE(f.window->focus(*open, FocusState::keyboard));
  const auto repeat = [&] { f.window->loop().enqueue_input(*f.window, KeyInput{true, {kKeyEnter, true, 0}}); };

  // Enter goes down without coming up, and the click on key down already opens the dialog. From
  // here on the key counts as held.
  tc::inject_key(*f.window, kKeyEnter, true);
  f.settle();
  ASSERT_TRUE(dialog && dialog->is_showing());
  // This has to hold for the test to mean anything: the repeats that follow go to a button which
  // would answer the dialog if it clicked.
  ASSERT_EQ(f.window->focused(), dialog->button(DialogResult::primary)) << "the dialog takes the focus";
  repeat();
  repeat();
  // The release ends the hold. Only after it can a new key down count as a press on the dialog's
  // own button.
  tc::inject_key(*f.window, kKeyEnter, false);
  f.settle();
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(dialog->is_showing());
  EXPECT_TRUE(answers.empty()) << "the held key answered the dialog";

  // A fresh press on the dialog's button answers it.
  tc::inject_key(*f.window, kKeyEnter, true);
  tc::inject_key(*f.window, kKeyEnter, false);
  f.settle();
  EXPECT_EQ(answers, std::vector<DialogResult>{DialogResult::primary});
}

// Held on one button, Enter clicks as it goes down and at every repeat.
TEST(ButtonBehaviour, AHeldEnterRepeatsItsClick) {
  UiFixture f;
  Ref<Element> root = make(Kind::canvas), button = box(Kind::button, 10, 10, 80, 30);
  (void)root->append_child(button);
  f.window->set_content(root);
  int clicks = 0;
  button->add_handler(Event::click, [&](Element&, EventArgs&) { ++clicks; });
  f.settle();
  ASSERT_TRUE(f.window->focus(*button, FocusState::keyboard));
  tc::inject_key(*f.window, kKeyEnter, true);
  f.window->loop().enqueue_input(*f.window, KeyInput{true, {kKeyEnter, true, 0}});
  f.window->loop().enqueue_input(*f.window, KeyInput{true, {kKeyEnter, true, 0}});
  tc::inject_key(*f.window, kKeyEnter, false);
  f.settle();
  // One click from the key going down and one from each of the two repeats. The release adds none.
  EXPECT_EQ(clicks, 3);
}

// A key a handler let pass after taking its control out of the window acts
// on nothing of the control: the button it was pressed on is gone and does
// not click. The window's own keys still see it.
TEST(ButtonBehaviour, AKeyDoesNotClickAButtonItsHandlerRemoved) {
  UiFixture f;
  Ref<Element> root = make(Kind::stack_panel), a = make(Kind::button), b = make(Kind::button);
  for (auto& e : {a, b}) (void)root->append_child(e);
  f.window->set_content(root);
  int clicks = 0, window_keys = 0;
  a->add_handler(Event::click, [&](Element&, EventArgs&) { ++clicks; });
  // The key bubbles from a up to the root, and this runs before the button acts on it. The event
  // is deliberately left unhandled, so the only thing that can stop the click is that the button
  // has gone.
  root->add_handler(Event::key_down, [&](Element&, EventArgs&) { (void)root->remove_child(*a); });
  f.window->unhandled_key = [&](const KeyInput&) { ++window_keys; };
  f.settle();
  ASSERT_TRUE(f.window->focus(*a));
  tc::inject_key(*f.window, kKeyEnter, true);
  f.settle();
  EXPECT_EQ(clicks, 0);
  // The test's own reference keeps a alive after its removal, so it can still be asked for its
  // window.
  EXPECT_EQ(a->window(), nullptr);
  // The key was not marked as handled and no control used it, so the window passes it on to
  // unhandled_key once.
  EXPECT_EQ(window_keys, 1);
}

TEST(Focus, RefusedForElementsThatCannotTakeIt) {
  UiFixture f;
  Ref<Element> root = make(Kind::stack_panel), a = make(Kind::button), b = make(Kind::button),
               hidden = make(Kind::button), disabled = make(Kind::button), text = make(Kind::text_block);
  hidden->set(Prop::visibility, enum_value(Visibility::collapsed));
  disabled->set(Prop::is_enabled, false);
  // The order of appending is the Tab order used below. From a, Tab passes over hidden and
  // disabled to reach b. From b there is just the text block left, which is no tab stop, so Tab
  // wraps to a.
  for (auto& e : {a, hidden, disabled, b, text}) (void)root->append_child(e);
  f.window->set_content(root);
  EXPECT_FALSE(f.window->focus(*text)) << "not a tab stop";
  EXPECT_FALSE(f.window->focus(*hidden)) << "collapsed";
  EXPECT_FALSE(f.window->focus(*disabled)) << "disabled";
  EXPECT_FALSE(f.window->focus(*make(Kind::button))) << "not in the window";
  ASSERT_TRUE(f.window->focus(*a));
  tc::inject_key(*f.window, kKeyTab, true);
  f.settle();
  EXPECT_EQ(f.window->focused(), b.get()) << "Tab skips the collapsed and the disabled button";
  tc::inject_key(*f.window, kKeyTab, true);
  f.settle();
  EXPECT_EQ(f.window->focused(), a.get()) << "and wraps";
}

TEST(TextInput, NonBmpCharactersArriveAsTwoUtf16Units) {
  UiFixture f;
  Ref<Element> root = make(Kind::grid);
  f.window->set_content(root);
  std::u16string units;
  root->add_handler(Event::character_received, [&](Element&, EventArgs& a) {
    // Each event carries a single UTF-16 unit, so a character outside the basic plane raises two
    // events, and the string is put together again from the pieces.
    units.push_back(std::get<CharacterData>(a.payload).unit);
  });
  // The last character of the basic plane is one unit, the first past it two.
  tc::inject_text(*f.window, "a\xF0\x9F\x98\x80\xEF\xBF\xBD\xF0\x90\x80\x80");
  f.settle();
  EXPECT_EQ(units, u"a\U0001F600\uFFFD\U00010000");
  // The four characters take 1 + 2 + 1 + 2 units. U+1F600, for example, arrives as 0xD83D followed
  // by 0xDE00.
  EXPECT_EQ(units.size(), 6u);
}

// A character a handler took is the handler's: the focused box does not
// type it as well.
TEST(TextInput, ACharacterAHandlerTookIsNotTyped) {
  UiFixture f;
  Ref<Element> root = make(Kind::stack_panel), field = make(Kind::text_box);
  (void)root->append_child(field);
  f.window->set_content(root);
  f.settle();
  ASSERT_TRUE(f.window->focus(*field));
  field->add_handler(Event::character_received, [](Element&, EventArgs& a) {
    // Only the x is claimed. The a and the b pass through unhandled and are typed, which leaves
    // "ab".
    if (std::get<CharacterData>(a.payload).unit == u'x') a.handled = true;
  });
  tc::inject_text(*f.window, "axb");
  f.settle();
  EXPECT_EQ(field->get_string(Prop::text), "ab");
}

}  // namespace
}  // namespace orv_ui

namespace orv_ui {
namespace {

using testing_support::box;
using testing_support::UiFixture;

TEST(Selection, TappingAListItemSelectsItUnlessItIsDisabled) {
  UiFixture f;
  Ref<Element> root = Element::make(Kind::canvas);
  Ref<Element> list = box(Kind::list_view, 0, 0, 200, 120);
  for (int i = 0; i < 3; ++i) {
    Ref<Element> item = Element::make(Kind::list_view_item);
    // Three items of 40 fill the list's 120 exactly: item 0 covers y 0 to 40, item 1 covers 40 to
    // 80 and item 2 covers 80 to 120. The clicks below rely on this.
    item->set(Prop::height, 40.0);
    if (i == 1) item->set(Prop::is_enabled, false);
    ASSERT_TRUE(list->append_child(item));
  }
  ASSERT_TRUE(root->append_child(list));
  f.window->set_content(root);
  std::vector<std::int64_t> seen;
  // The index is read back from the list inside the handler, so this also shows that the new
  // selection is stored before the event is raised.
  list->add_handler(Event::selection_changed, [&](Element& e, EventArgs&) { seen.push_back(e.get_int(Prop::selected_index)); });
  f.settle();
  // The clicks at y 100, 60 and 10 fall on items 2, 1 and 0. Item 1 is disabled and its click
  // raises no event, so the indices seen are 2 and then 0.
  test_control::click_at(*f.window, {20, 100});
  f.settle();
  test_control::click_at(*f.window, {20, 60});  // disabled
  f.settle();
  test_control::click_at(*f.window, {20, 10});
  f.settle();
  EXPECT_EQ(seen, (std::vector<std::int64_t>{2, 0}));
}

}  // namespace
}  // namespace orv_ui
