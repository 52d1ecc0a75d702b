// A tree nested far deeper than any interface: layout, hit testing and
// painting stop at the nesting limit, and the walks and the freeing of the
// tree take no nested call per level, so nothing runs out of stack.

#include <gtest/gtest.h>

#include <vector>

#include "orv/ui/automation.hpp"
#include "orv/ui/brush.hpp"
#include "orv/ui/hit_test.hpp"
#include "orv/ui/input.hpp"
#include "ui_fixture.hpp"

namespace orv_ui {
namespace {

using testing_support::make;
using testing_support::UiFixture;

// A chain of `depth` panels of `kind` over a button, built from the bottom
// up so that no append walks the chain above it; answers every element,
// top first.
std::vector<Element*> chain(Kind kind, int depth, Ref<Element>& top) {
  std::vector<Element*> elements(static_cast<std::size_t>(depth) + 1);
  top = make(Kind::button);
  elements.back() = top.get();
  for (int i = depth - 1; i >= 0; --i) {
    Ref<Element> panel = make(kind);
    EXPECT_TRUE(panel->append_child(top).has_value());
    top = panel;
    elements[static_cast<std::size_t>(i)] = top.get();
  }
  return elements;
}

TEST(DeepTree, LaidOutHitPaintedAndFreedPastTheNestingLimit) {
  // Each overflowed an 8 MB stack one call per level: grids in measuring,
  // stack panels and canvases in painting, and any chain this deep in the
  // walks of a layout, in hit testing and in freeing.
  const struct {
    Kind kind;
    int depth;
  } cases[] = {
      {Kind::grid, 20000},
      {Kind::stack_panel, 20000},
      {Kind::canvas, 20000},
      {Kind::grid, 100000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << kind_name(c.kind) << " " << c.depth);
    Weak<Element> bottom;
    {
      UiFixture f;
      Ref<Element> top;
      const std::vector<Element*> elements = chain(c.kind, c.depth, top);
      bottom = Weak<Element>(elements.back());
      f.window->set_content(top);
      f.window->update_layout();
      EXPECT_EQ(elements.front()->actual_size(), (Size{400, 300}));
      EXPECT_EQ(elements.back()->actual_size(), (Size{0, 0}));
      EXPECT_EQ(hit_test(*f.window, {200, 150}), nullptr);
      f.window->paint();
    }
    EXPECT_FALSE(bottom.lock());
  }
}

// Once painted, a change to such a chain repaints only where it shows: the
// walks that find where (the boxes placed before and after a relayout, the
// bounds a changed element draws in) stop at the limit as painting does.
TEST(DeepTree, ChangedAndRepaintedPastTheNestingLimit) {
  UiFixture f;
  Ref<Element> top;
  const std::vector<Element*> elements = chain(Kind::grid, 100000, top);
  f.window->set_content(top);
  f.window->update_layout();
  f.window->paint();
  elements[1]->set(Prop::width, 200.0);  // lays out again
  f.window->update_layout();
  EXPECT_EQ(elements[1]->actual_size(), (Size{200, 300}));
  elements[1]->set(Prop::background, solid(Color::rgb(255, 0, 0)));  // repaints only
  f.window->paint();
  EXPECT_EQ(elements.back()->actual_size(), (Size{0, 0}));
}

// A button is named by the first text it shows; one past the limit shows
// none. The chain is deep enough to overflow the stack one call per level.
TEST(DeepTree, AButtonOverADeepChainIsNamedByWhatItShows) {
  Ref<Element> top;
  const std::vector<Element*> elements = chain(Kind::grid, 200000, top);
  Ref<Element> label = make(Kind::text_block);
  label->set(Prop::text, std::string("deep"));
  ASSERT_TRUE(elements[elements.size() - 2]->append_child(label).has_value());
  Ref<Element> near = make(Kind::text_block);
  near->set(Prop::text, std::string("near"));
  ASSERT_TRUE(elements[10]->append_child(near).has_value());
  Ref<Element> button = make(Kind::button);
  ASSERT_TRUE(button->set_child(top));
  EXPECT_EQ(automation_peer(*button).name, "near");
  ASSERT_TRUE(elements[10]->remove_child(*near));
  EXPECT_EQ(automation_peer(*button).name, "");
}

// Checking a radio button unchecks the others of its group anywhere in its
// tree, a deep chain beside them included.
TEST(DeepTree, RadioButtonsBesideADeepChainFormAGroup) {
  Ref<Element> top;
  chain(Kind::grid, 200000, top);
  Ref<Element> page = make(Kind::stack_panel), first = make(Kind::radio_button), second = make(Kind::radio_button);
  for (const Ref<Element>& part : {first, top, second}) ASSERT_TRUE(page->append_child(part).has_value());
  first->set(Prop::is_checked, true);
  second->set(Prop::is_checked, true);
  EXPECT_FALSE(first->get_bool(Prop::is_checked));
  EXPECT_TRUE(second->get_bool(Prop::is_checked));
}

// Tab from deep inside such a chain moves to the next stop: the walk for
// the tab order neither nests a call per level nor climbs from the focus to
// every element it meets, which made a deep chain cost its depth squared.
TEST(DeepTree, TabMovesBetweenStopsDeepInAChain) {
  UiFixture f;
  Ref<Element> top;
  const std::vector<Element*> elements = chain(Kind::grid, 100000, top);
  Element& first = *elements.back();
  Ref<Element> second = make(Kind::button);
  ASSERT_TRUE(elements[elements.size() - 2]->append_child(second).has_value());
  f.window->set_content(top);
  f.settle();
  ASSERT_TRUE(f.window->focus(first, FocusState::keyboard));
  testing_support::press(f, kKeyTab);
  EXPECT_EQ(f.window->focused(), second.get());
  testing_support::press(f, kKeyTab);
  EXPECT_EQ(f.window->focused(), &first);
}

}  // namespace
}  // namespace orv_ui
