// Animated property changes as key-frame storyboards on the virtual clock.

#include <vector>

#include <gmock/gmock.h>

#include "animations.hpp"
#include "shim_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

using namespace std::chrono_literals;
using orv_ui::Kind;
using orv_ui::Prop;

// Drives opacity, transform, geometry and fill-colour animations through the orv_xaml_* calls and
// checks what the elements show as settle() moves the clock on. Samples are fractions of the way
// from the value showing at the call to the target, spread evenly over the duration: from 1 to 0,
// the sample 0.25 shows 0.75. A typical test builds an OrvAnim with timing(), starts it on the
// fixture's box, settles part way, reads the property back, then settles past the end. Values read
// with no settle() after the call show where an animation begins.
OrvAnim timing(int32_t delay_ms, int32_t duration_ms, const std::vector<double>& samples, uint32_t repeat = 0,
               uint32_t auto_reverse = 0) {
  // The struct only points at the vector's storage, so the vector must outlive it and not grow
  // meanwhile; the tests keep it as a named local.
  return OrvAnim{delay_ms, duration_ms, repeat, auto_reverse, int32_t(samples.size()), 0, samples.data()};
}

class Animations : public testing::ShimWindowTest {
 protected:
  // The base set-up comes first because the box is added under its root. A box of 100 by 100 at
  // the origin gives the start values the tests reckon with.
  void SetUp() override {
    ShimWindowTest::SetUp();
    box = keep(add(Kind::border, root, 0, 0, 100, 100));
    settle();
  }
  orv_ui::Element& e() { return *testing::element_of(box); }
  // Reads the animated value while there is one, and the property's local value once
  // clear_animated() has taken that away.
  double opacity() { return e().get_double(Prop::opacity); }
  ElementHandle* box = nullptr;
};

TEST_F(Animations, ThreeSamplesShowAtTheirKeyTimes) {
  std::vector<double> samples{0, 0.25, 1};
  OrvAnim anim = timing(0, 300, samples);
  orv_xaml_set_opacity(box, 0.0, &anim);
  EXPECT_EQ(opacity(), 1.0);
  // Three samples over 300 ms fall at 0, 150 and 300 ms. The second leg drops 0.75 in 150 ms, or
  // 0.005 per ms, so the tolerance allows a frame 1 ms late.
  settle(151);  // the frame that passes 150 ms
  EXPECT_NEAR(opacity(), 0.75, 0.005);
  settle(150);
  EXPECT_EQ(opacity(), 0.0);
  settle(100);
  // Completed: the end is the property's own value now.
  e().clear_animated(Prop::opacity);
  EXPECT_EQ(opacity(), 0.0);
}

// A running animation goes with its element's handle, and with it the
// frames it kept coming.
TEST_F(Animations, DestroyingTheElementEndsItsEndlessAnimation) {
  std::vector<double> samples{0, 1};
  OrvAnim anim = timing(0, 300, samples, 0xFFFFFFFFu);
  // Not passed to keep(), because the test destroys this element itself.
  ElementHandle* spinning = add(Kind::border, root, 0, 0, 10, 10);
  orv_xaml_set_opacity(spinning, 0.5, &anim);
  settle(100);
  // Shows that the animation does ask for frames, without which the last check would prove
  // nothing.
  EXPECT_TRUE(testing::loop().wants_frames());
  orv_xaml_remove_child(root, spinning);
  orv_xaml_destroy_element(spinning);
  settle(100);
  EXPECT_FALSE(testing::loop().wants_frames());
}

TEST_F(Animations, AReplacedAnimationLeavesThePropertyToTheNewOne) {
  std::vector<double> samples{0, 1};
  OrvAnim anim = timing(0, 300, samples);
  orv_xaml_set_opacity(box, 0.2, &anim);
  settle(100);
  // A third of the way from 1 to 0.2, so about 0.73.
  double at_replacement = opacity();
  orv_xaml_set_opacity(box, 0.8, &anim);
  // Now 350 ms after the first start but only 250 ms into the second. Had the first still
  // completed, the local value would be 0.2.
  settle(250);  // past the first one's end
  // Under the running animation the local value is still where the second began.
  e().clear_animated(Prop::opacity);
  EXPECT_NEAR(opacity(), at_replacement, 1e-9);
  settle(500);
  EXPECT_EQ(opacity(), 0.8);
}

TEST_F(Animations, AReplacedTransformAnimationGoesOnFromWhereItIs) {
  std::vector<double> samples{0, 1};
  OrvAnim anim = timing(0, 300, samples);
  auto translate_x = [&] { return composite_transform_of(e()).value(CompositeTransform::kTranslateX); };
  orv_xaml_set_transform(box, 100, 0, 1, 1, 0, &anim);
  settle(150);
  const double at_replacement = translate_x();
  // Half way to 100 is about 50. Without real movement, the comparison with the second animation's
  // start would hold trivially at 0.
  ASSERT_GT(at_replacement, 20);
  orv_xaml_set_transform(box, 200, 0, 1, 1, 0, &anim);
  // No time has passed since the second call, so a restart from 0 or a jump to the first target of
  // 100 would show here.
  EXPECT_NEAR(translate_x(), at_replacement, 1e-9);
  settle(1);
  EXPECT_GE(translate_x(), at_replacement);
  settle(500);
  EXPECT_EQ(translate_x(), 200);
}

TEST_F(Animations, ADelayWithOneSampleJumpsAfterTheDelay) {
  std::vector<double> samples{1};
  OrvAnim anim = timing(300, 0, samples);
  orv_xaml_set_opacity(box, 0.3, &anim);
  // Stops 1 ms short of the delay, so the next settle(1) pins the jump to exactly 300 ms.
  settle(299);
  EXPECT_EQ(opacity(), 1.0);
  settle(1);
  EXPECT_EQ(opacity(), 0.3);
}

TEST_F(Animations, ALaterChangeVoidsAJumpStillDueAfterItsDelay) {
  std::vector<double> samples{1};
  OrvAnim delayed = timing(300, 0, samples);
  orv_xaml_set_opacity(box, 0.3, &delayed);
  settle(100);
  orv_xaml_set_opacity(box, 0.6, nullptr);
  settle(400);
  EXPECT_EQ(opacity(), 0.6) << "a direct set";
  // This jump is due at 300 ms. The later one is set at 100 ms with a delay of 100, so it lands at
  // 200; the checks at 250 and 550 ms fall on either side of the voided jump's time.
  orv_xaml_set_opacity(box, 0.3, &delayed);
  settle(100);
  OrvAnim later = timing(100, 0, samples);
  orv_xaml_set_opacity(box, 0.9, &later);
  settle(150);
  EXPECT_EQ(opacity(), 0.9) << "a later delayed change";
  settle(300);
  EXPECT_EQ(opacity(), 0.9) << "the earlier jump stays void";
}

TEST_F(Animations, ADirectSetStopsTheAnimation) {
  std::vector<double> samples{0, 1};
  OrvAnim anim = timing(0, 300, samples);
  orv_xaml_set_opacity(box, 0.0, &anim);
  settle(100);
  orv_xaml_set_opacity(box, 0.6, nullptr);
  // Runs past the 300 ms end, where a completion that was still alive would write 0.0 over the
  // 0.6.
  settle(500);
  EXPECT_EQ(opacity(), 0.6);
}

TEST_F(Animations, RepeatAndReverseAsATable) {
  struct Case {
    // A way back uses up one repeat: with reverse set, repeat 0 plays forward only and repeat 1
    // plays forward and back.
    uint32_t repeat, reverse;
    int at_ms;
    double opacity;
  };
  const Case cases[] = {
      {0, 0, 451, 0.0},  // played once, and ended
      {0, 1, 451, 0.0},  // half a pass: forward only, and ended
      {1, 1, 451, 0.5},  // forward, then half way back
  };
  std::vector<double> samples{0, 1};
  for (const Case& c : cases) {
    orv_xaml_set_opacity(box, 1.0, nullptr);
    OrvAnim anim = timing(0, 300, samples, c.repeat, c.reverse);
    orv_xaml_set_opacity(box, 0.0, &anim);
    // In the last case 451 ms is 151 ms into the way back, so the opacity is 151/300, about 0.503,
    // within the tolerance of 0.01.
    settle(c.at_ms);
    EXPECT_NEAR(opacity(), c.opacity, 0.01) << c.repeat << " " << c.reverse;
    // Lets the longest case, 600 ms in all, finish before the next one starts from 1.0 again.
    settle(1000);
  }
}

TEST_F(Animations, OvershootOnADoubleButNotOnAColour) {
  // Held at the overshoot from 100 to 200 ms.
  std::vector<double> samples{0, 1.2, 1.2, 1};
  OrvAnim anim = timing(0, 300, samples);
  orv_xaml_set_transform(box, 100, 0, 1, 1, 0, &anim);
  settle(150);
  EXPECT_NEAR(composite_transform_of(e()).value(CompositeTransform::kTranslateX), 120, 0.5);
  ElementHandle* container = keep(orv_xaml_container_new());
  orv_xaml_add_child(root, container);
  orv_xaml_container_set_background(container, 0xFF000000);
  // At 1.2 the blue channel would reach 1.2 * 255 = 306, more than a channel holds, while the
  // translation above may pass its target of 100 and show 120.
  orv_xaml_container_animate_color(container, 0xFF0000FF, &anim);
  settle(150);
  orv_ui::Element& c = *testing::element_of(container);
  orv_ui::Color shown{};
  for (const auto& child : c.children())
    if (child->kind() == Kind::rectangle) shown = child->get_color(Prop::fill);
  EXPECT_EQ(shown, orv_ui::Color::argb(0xFF0000FF));  // limited to the target
}

TEST_F(Animations, TheCompositeTransformTurnsAboutTheCentre) {
  // Compares addresses: asking twice must give the same transform object, not a fresh one for each
  // call.
  CompositeTransform* first = &composite_transform_of(e());
  EXPECT_EQ(first, &composite_transform_of(e()));
  orv_xaml_set_transform(box, 10, 0, 2, 2, 0, nullptr);
  auto m = std::get<orv_ui::Matrix>(e().get(Prop::render_transform));
  EXPECT_EQ(m.apply({50, 50}), (orv_ui::Point{60, 50}));  // the centre only moves
  // Scaling by 2 about (50, 50) takes the corner to (-50, -50), and the translation of 10 then
  // gives x = -40.
  EXPECT_EQ(m.apply({0, 0}), (orv_ui::Point{-40, -50}));
}

TEST_F(Animations, AnAnimatedResizeEndsAtTheTarget) {
  std::vector<double> samples{0, 1};
  OrvAnim anim = timing(0, 200, samples);
  orv_xaml_set_geometry_animated(box, 10, 20, 50, 60, &anim);
  settle(100);
  // Half way from 100 to 50 the width is about 75; a resize that jumped at once would already read
  // 50.
  EXPECT_GT(e().get_double(Prop::width), 50);
  settle(300);
  EXPECT_EQ(e().get_double(Prop::canvas_left), 10);
  EXPECT_EQ(e().get_double(Prop::height), 60);
}

TEST_F(Animations, ARetargetedFrameOrColourGoesOnFromWhatShows) {
  std::vector<double> samples{0, 1};
  OrvAnim anim = timing(0, 300, samples);
  orv_xaml_set_geometry_animated(box, 100, 0, 200, 100, &anim);
  ElementHandle* container = keep(orv_xaml_container_new());
  orv_xaml_add_child(root, container);
  orv_xaml_container_set_background(container, 0xFF000000);
  orv_xaml_container_animate_color(container, 0xFFFF0000, &anim);
  orv_ui::Element& c = *testing::element_of(container);
  // The container's colour is read from its rectangle child, as that is where the background
  // shows.
  auto fill = [&] {
    for (const auto& child : c.children())
      if (child->kind() == Kind::rectangle) return child->get_color(Prop::fill);
    return orv_ui::Color{};
  };
  settle(150);
  // Taken before retargeting, at about 50 and 150, so that the new animations' first values can be
  // compared with what was showing.
  const double left = e().get_double(Prop::canvas_left), width = e().get_double(Prop::width);
  const orv_ui::Color colour = fill();
  ASSERT_GT(left, 20);
  ASSERT_GT(colour.r, 50);

  orv_xaml_set_geometry_animated(box, 0, 0, 50, 100, &anim);
  orv_xaml_container_animate_color(container, 0xFF0000FF, &anim);
  EXPECT_NEAR(e().get_double(Prop::canvas_left), left, 1e-9);
  EXPECT_NEAR(e().get_double(Prop::width), width, 1e-9);
  EXPECT_EQ(fill(), colour);
  settle(1000);
  EXPECT_EQ(e().get_double(Prop::canvas_left), 0);
  EXPECT_EQ(e().get_double(Prop::width), 50);
  EXPECT_EQ(fill(), orv_ui::Color::argb(0xFF0000FF));
  EXPECT_FALSE(testing::loop().wants_frames());
}

// Hundreds of rows animate at once; each ends exactly at its own target, and
// a row destroyed or taken out on the way costs nothing afterwards.
TEST_F(Animations, HundredsOfRowsEndExactlyAtTheirTargets) {
  std::vector<double> samples;
  // An ease-out curve of 19 samples: i = 9 gives 1 - 0.5 * 0.5 = 0.75, and i = 18 gives exactly 1.
  for (int i = 0; i <= 18; ++i) samples.push_back(1 - (1 - i / 18.0) * (1 - i / 18.0));
  OrvAnim anim = timing(0, 300, samples);
  constexpr int kRows = 400;
  std::vector<ElementHandle*> rows;
  for (int i = 0; i < kRows; ++i) rows.push_back(keep(add(Kind::border, root, 0, i * 10, 100, 10)));
  for (int i = 0; i < kRows; ++i) {
    // Targets such as 0.37 and 33.3 have no exact binary form, so a last step reckoned as start
    // plus difference could miss them by a rounding error; the checks below use exact equality.
    orv_xaml_set_geometry_animated(rows[i], 5, i * 10 + 3.5, 97.25, 11, &anim);
    orv_xaml_set_opacity(rows[i], 0.37, &anim);
    orv_xaml_set_transform(rows[i], 1.1, 2.2, 0.3, 0.7, 33.3, &anim);
  }
  settle(50);
  // The handle leaves the fixture's list before it is destroyed, so that the list holds no dead
  // handle.
  std::erase(owned, rows[7]);
  orv_xaml_destroy_element(rows[7]);  // still in its parent
  rows[7] = nullptr;
  // Only taken out of the tree: the handle stays valid, and the loop below still expects this row
  // to reach its targets.
  orv_xaml_remove_child(root, rows[8]);
  settle(1000);
  EXPECT_FALSE(testing::loop().wants_frames());
  for (int i = 0; i < kRows; ++i) {
    if (!rows[i]) continue;
    orv_ui::Element& row = *testing::element_of(rows[i]);
    EXPECT_EQ(row.get_double(Prop::canvas_top), i * 10 + 3.5) << i;
    EXPECT_EQ(row.get_double(Prop::width), 97.25) << i;
    EXPECT_EQ(row.get_double(Prop::opacity), 0.37) << i;
    const CompositeTransform& t = composite_transform_of(row);
    EXPECT_EQ(t.value(CompositeTransform::kRotation), 33.3) << i;
    EXPECT_EQ(t.value(CompositeTransform::kScaleY), 0.7) << i;
  }
}

// Every kind of animation goes with an element destroyed while it is still
// in the tree: no frame keeps coming for it and no delayed write lands.
TEST_F(Animations, DestroyingMidFlightEndsEveryKindOfAnimation) {
  std::vector<double> samples{0, 1};
  std::vector<double> jump{1};
  OrvAnim endless = timing(0, 300, samples, 0xFFFFFFFFu, 1);
  OrvAnim delayed = timing(200, 0, jump);
  ElementHandle* moving = add(Kind::border, root, 0, 0, 10, 10);
  orv_xaml_set_geometry_animated(moving, 5, 5, 20, 20, &endless);
  orv_xaml_set_transform(moving, 5, 5, 2, 2, 90, &endless);
  ElementHandle* container = orv_xaml_container_new();
  orv_xaml_add_child(root, container);
  orv_xaml_container_set_background(container, 0xFF000000);
  orv_xaml_container_animate_color(container, 0xFFFF0000, &endless);
  // Due at 200 ms, so it is still waiting when the container is destroyed at 100 ms; the
  // settle(500) then passes its time.
  orv_xaml_set_opacity(container, 0.5, &delayed);
  settle(100);
  ASSERT_TRUE(testing::loop().wants_frames());
  orv_xaml_destroy_element(moving);
  orv_xaml_destroy_element(container);
  settle(500);
  EXPECT_FALSE(testing::loop().wants_frames());
}

TEST_F(Animations, OddTimingsEndOrWaitAsTheirNumbersSay) {
  struct Case {
    int32_t delay_ms, duration_ms;
    double at_100ms, at_1100ms;
  };
  // The opacity goes from 1 to 0. A delay of 2147483647 plus 300 does not fit in 32 bits, and in
  // the last case 1100 ms moves the value by only about 5e-7, well inside the 1e-5 tolerance.
  const Case cases[] = {
      {0, -5, 0, 0},                        // no key frames: at once
      {100, -5, 0, 0},                      // ... after the delay
      {-100, 0, 0, 0},                      // a negative delay is none
      {-2147483647 - 1, 300, 0, 0},         // begun long ago: ended at once
      {2147483647, 300, 1, 1},              // the start shows all through the delay
      {0, 2147483647, 1, 1},                // barely moved in a second
  };
  std::vector<double> samples{0, 0.5, 1};
  for (const Case& c : cases) {
    // The direct set also stops what the previous case left waiting or running, so each case
    // starts from 1.0.
    orv_xaml_set_opacity(box, 1.0, nullptr);
    OrvAnim anim = timing(c.delay_ms, c.duration_ms, samples);
    orv_xaml_set_opacity(box, 0.0, &anim);
    settle(100);
    EXPECT_NEAR(opacity(), c.at_100ms, 1e-5) << c.delay_ms << " " << c.duration_ms;
    settle(1000);
    EXPECT_NEAR(opacity(), c.at_1100ms, 1e-5) << c.delay_ms << " " << c.duration_ms;
  }
  // The last case would run for weeks, so it has to be stopped before the loop can be expected to
  // want no more frames.
  orv_xaml_set_opacity(box, 1.0, nullptr);
  EXPECT_FALSE(testing::loop().wants_frames());
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim
