/*
 * Builds small element trees in a window, lays them out and checks which element a point in window
 * coordinates lands on. Each test sets its root as the window's content and runs update_layout
 * before the first query, since the boxes come from that pass; several then change a brush, order
 * or clip property and query again without a new pass. Most roots are canvases without a
 * background, so a miss comes back as null instead of as the root. Three queries are compared: the
 * topmost hit, the list of hits, and the wider list of elements under a point.
 */
#include <gtest/gtest.h>

#include "orv/ui/hit_test.hpp"
#include "ui_fixture.hpp"

namespace orv_ui {
namespace {

using testing_support::box;
using testing_support::make;
using testing_support::UiFixture;

TEST(HitTest, PanelsCountOnlyWhereTheyHaveABackgroundEvenATransparentOne) {
  struct Case {
    Kind kind;
    BrushRef background;
    bool hit;
  };
  const Case cases[] = {
      {Kind::grid, nullptr, false},         {Kind::grid, solid(kTransparent), true},
      {Kind::canvas, nullptr, false},       {Kind::canvas, solid(kTransparent), true},
      {Kind::stack_panel, nullptr, false},  {Kind::border, nullptr, false},
      {Kind::border, solid(kWhite), true},  {Kind::button, nullptr, true},  // controls: whole box
  };
  for (const Case& c : cases) {
    UiFixture f;
    Ref<Element> root = make(Kind::canvas), panel = box(c.kind, 10, 10, 100, 100);
    if (c.background) panel->set(Prop::background, c.background);
    (void)root->append_child(panel);
    f.window->set_content(root);
    f.window->update_layout();
    // Compares with the panel alone, so in the cases expecting false any other result passes, null
    // included.
    EXPECT_EQ(hit_test(*f.window, {50, 50}) == panel.get(), c.hit) << kind_name(c.kind);
  }
}

TEST(HitTest, ShapesCountOnlyWhereTheyHaveAFill) {
  UiFixture f;
  Ref<Element> root = make(Kind::canvas), rect = box(Kind::rectangle, 0, 0, 50, 50);
  (void)root->append_child(rect);
  f.window->set_content(root);
  f.window->update_layout();
  EXPECT_EQ(hit_test(*f.window, {25, 25}), nullptr);
  // The fill changes after layout and the next query must already see it; a transparent brush is
  // enough, as only a missing one lets the point through.
  rect->set(Prop::fill, solid(kTransparent));
  EXPECT_EQ(hit_test(*f.window, {25, 25}), rect.get());

  Ref<Element> path = box(Kind::path, 100, 0, 100, 100);
  auto triangle = std::make_shared<PathGeometry>();
  // The corners are relative to the path's box, which starts at x 100. The point (110, 10) is (10,
  // 10) inside it, and 10 + 10 is below 100, so it is in the triangle; (190, 90) is (90, 90),
  // whose sum of 180 puts it past the slanted side.
  triangle->figures.push_back({{0, 0}, {LineSegment{{100, 0}}, LineSegment{{0, 100}}}, true, true});
  path->set(Prop::data, GeometryRef(triangle));
  path->set(Prop::fill, solid(kBlack));
  (void)root->append_child(path);
  f.window->update_layout();
  EXPECT_EQ(hit_test(*f.window, {110, 10}), path.get());
  EXPECT_EQ(hit_test(*f.window, {190, 90}), nullptr) << "outside the triangle, inside its box";
}

// A box holds its left and top edges but not its right and bottom ones,
// where the next box begins; a border without a background holds only its
// frame.
TEST(HitTest, ABoxHoldsItsLeadingEdgesAndABorderOnlyItsFrame) {
  UiFixture f;
  Ref<Element> root = make(Kind::canvas), button = box(Kind::button, 10, 10, 100, 100),
               frame = box(Kind::border, 200, 10, 100, 100);
  frame->set(Prop::border_brush, solid(kBlack));
  // The box spans 200 to 300 across and 10 to 110 down, so a frame of 5 leaves a hole from 205 to
  // 295 and from 15 to 105.
  frame->set(Prop::border_thickness, Thickness::uniform(5));
  (void)root->append_child(button);
  (void)root->append_child(frame);
  f.window->set_content(root);
  f.window->update_layout();
  struct Case {
    Point at;
    const Element* hit;
  };
  // The hole follows the same edge rule as a box: 205 already belongs to it and 295 is frame
  // again, while 300 is outside the border altogether.
  const Case cases[] = {
      {{10, 10}, button.get()},   {{109.5, 109.5}, button.get()}, {{110, 50}, nullptr},
      {{50, 110}, nullptr},       {{200, 50}, frame.get()},       {{204.5, 50}, frame.get()},
      {{205, 50}, nullptr},       {{294.5, 50}, nullptr},         {{295, 50}, frame.get()},
      {{250, 104.5}, nullptr},    {{250, 105}, frame.get()},      {{300, 50}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
    EXPECT_EQ(hit_test(*f.window, c.at), c.hit);
  }
}

TEST(HitTest, ChildrenBeforeParentsTopmostByZIndexFirst) {
  UiFixture f;
  Ref<Element> root = make(Kind::canvas);
  root->set(Prop::background, solid(kWhite));
  Ref<Element> low = box(Kind::border, 0, 0, 100, 100), high = box(Kind::border, 50, 50, 100, 100);
  // Both need a background to be hit at all; they overlap from 50 to 100 on each axis, so (75, 75)
  // lies in both.
  for (auto& e : {low, high}) e->set(Prop::background, solid(kBlack));
  (void)root->append_child(low);
  (void)root->append_child(high);
  f.window->set_content(root);
  f.window->update_layout();
  EXPECT_EQ(hit_test(*f.window, {75, 75}), high.get()) << "the later sibling is on top";
  low->set(Prop::z_index, std::int64_t{5});
  EXPECT_EQ(hit_test(*f.window, {75, 75}), low.get()) << "a higher ZIndex wins";
  // This point is outside both borders, and the root answers only because it has a background
  // here.
  EXPECT_EQ(hit_test(*f.window, {300, 250}), root.get());
  // The raised ZIndex of low is still in force, so it leads the list, and the parent comes after
  // its children.
  auto all = elements_at(*f.window, {75, 75});
  EXPECT_EQ(all, (std::vector<Element*>{low.get(), high.get(), root.get()}));
}

TEST(HitTest, ChildrenOutsideTheirParentAreHitUnlessTheParentClips) {
  UiFixture f;
  Ref<Element> root = make(Kind::canvas), parent = box(Kind::canvas, 0, 0, 50, 50),
               child = box(Kind::border, 100, 100, 20, 20);
  child->set(Prop::background, solid(kBlack));
  (void)parent->append_child(child);
  (void)root->append_child(parent);
  f.window->set_content(root);
  f.window->update_layout();
  EXPECT_EQ(hit_test(*f.window, {110, 110}), child.get());
  // The child starts at 100 while its parent ends at 50, so clipping removes it whole, and nothing
  // else at the point has a background.
  parent->set(Prop::clip_to_bounds, true);
  EXPECT_EQ(hit_test(*f.window, {110, 110}), nullptr);
}

TEST(HitTest, CollapsedAndHitTestInvisibleSubtreesAreSkipped) {
  for (Prop prop : {Prop::visibility, Prop::is_hit_test_visible}) {
    UiFixture f;
    Ref<Element> root = make(Kind::canvas), parent = box(Kind::border, 0, 0, 100, 100), child = make(Kind::button);
    // With a background the parent would be hit by itself, so a null result shows that it is
    // skipped along with its child.
    parent->set(Prop::background, solid(kBlack));
    (void)parent->set_child(child);
    (void)root->append_child(parent);
    f.window->set_content(root);
    if (prop == Prop::visibility) parent->set(prop, enum_value(Visibility::collapsed));
    else parent->set(prop, false);
    f.window->update_layout();
    EXPECT_EQ(hit_test(*f.window, {50, 50}), nullptr) << meta(prop).name;
  }
}

TEST(HitTest, ElementsUnderTheBoxIncludeThoseThatPaintNothingOrTakeNoPointer) {
  UiFixture f;
  Ref<Element> root = make(Kind::canvas), bare = box(Kind::stack_panel, 0, 0, 100, 100),
               deaf = box(Kind::text_block, 0, 0, 50, 50), gone = box(Kind::button, 0, 0, 100, 100);
  deaf->set(Prop::is_hit_test_visible, false);
  gone->set(Prop::visibility, enum_value(Visibility::collapsed));
  (void)bare->append_child(deaf);
  // The collapsed button is added last and would lie on top if it counted.
  for (auto& e : {bare, gone}) (void)root->append_child(e);
  f.window->set_content(root);
  f.window->update_layout();
  // Each element drops out for its own reason: the root and bare have no background, deaf takes no
  // pointer and gone is collapsed.
  EXPECT_TRUE(elements_at(*f.window, {20, 20}).empty());
  // The wider list ignores backgrounds and pointer settings but still leaves out the collapsed
  // button; children come before parents.
  EXPECT_EQ(elements_under(*f.window, {20, 20}), (std::vector<Element*>{deaf.get(), bare.get(), root.get()}));
  EXPECT_EQ(elements_under(*f.window, {70, 70}), (std::vector<Element*>{bare.get(), root.get()}));
}

TEST(HitTest, TransformsMoveTheHitArea) {
  UiFixture f;
  Ref<Element> root = make(Kind::canvas), target = box(Kind::button, 0, 0, 40, 40);
  // The layout box stays at 0 to 40, but the target is hit at 200 to 240 across and 100 to 140
  // down, so (220, 120) is its old (20, 20).
  target->set(Prop::render_transform, Matrix::translation(200, 100));
  (void)root->append_child(target);
  f.window->set_content(root);
  f.window->update_layout();
  EXPECT_EQ(hit_test(*f.window, {20, 20}), nullptr);
  EXPECT_EQ(hit_test(*f.window, {220, 120}), target.get());
}

TEST(HitTest, OpenPopupsAreTestedBeforeTheTree) {
  UiFixture f;
  Ref<Element> root = make(Kind::canvas), under = box(Kind::button, 0, 0, 200, 200), popup = make(Kind::popup),
               content = box(Kind::button, 0, 0, 50, 50);
  popup->set(Prop::horizontal_offset, 20.0);
  popup->set(Prop::vertical_offset, 20.0);
  (void)popup->set_child(content);
  (void)root->append_child(popup);  // before `under` in child order, yet on top once open
  (void)root->append_child(under);
  f.window->set_content(root);
  f.window->update_layout();
  // While the popup is closed its content takes no hits, though the popup is already in the tree.
  EXPECT_EQ(hit_test(*f.window, {30, 30}), under.get());
  popup->set(Prop::is_open, true);
  f.window->update_layout();
  // Offset by 20, the content covers 20 to 70 on both axes, so the point is inside it and the
  // button below.
  EXPECT_EQ(hit_test(*f.window, {30, 30}), content.get());
}

}  // namespace
}  // namespace orv_ui
