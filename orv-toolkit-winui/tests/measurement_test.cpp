/*
 * Checks the sizes and text metrics the backend reports, together with its font list and canvas
 * updates, against a fake shim that answers the native measuring calls. A test scripts the shim's
 * answer first, then asks the backend, so what it compares is the native figure after the
 * backend's own floors, limits and rounding. Scripted answers stay in force until replaced, which
 * is why each case sets its natural size again just before asking.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "orv/core/text/text_font.hpp"
#include "orv/testing/fake_shim.hpp"
#include "orv/toolkit_winui/element_tables.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"
#include "orv/toolkit_winui/winui_state.hpp"

namespace orv_toolkit_winui {
namespace {

using orv_core::layout::Proposal;
using orv_core::layout::Size;

class Measurement : public ::testing::Test {
 protected:
  // Natural sizes the shim answers: unconstrained, or wrapped at a width.
  void natural(double width, double height, double wrapped_height = 0) {
    // Argument 1 is the width to wrap at, negative for no limit; the results go out through
    // arguments 3 and 4. The lambda captures by value because it runs after natural() has
    // returned.
    shim.on("orv_xaml_measure", [=](orv::testing::FakeCall& call) {
      const bool constrained = call.real(1) >= 0;
      *call.pointer<double>(3) = constrained ? call.real(1) : width;
      *call.pointer<double>(4) = constrained ? wrapped_height : height;
    });
  }
  // Declared before the view, whose initializer already calls into the shim.
  orv::testing::FakeShim shim;
  WinuiBackend backend{{}};
  orv_core::NativeHandle view = handle_of(orv_xaml_container_new());
};

TEST_F(Measurement, IntrinsicSizesByKind) {
  struct Case {
    std::string_view kind;
    Proposal proposal;
    Size natural;
    Size answer;
  };
  // Fractions round up, so a label wrapped at 120.4 and 40.5 high answers 121 by 41. A container's
  // proposed height of 7.2 replaces its natural 3 and becomes 8. A divider stays 1 high whatever
  // the shim says, and a list answers zero.
  const Case kCases[] = {
      {"orv.label", {120.4, std::nullopt}, {300, 20}, {121, 41}},  // wrapped height 40.5
      {"orv.label", {400, std::nullopt}, {300.2, 20.1}, {301, 21}},
      {"orv.slider", {}, {10, 10}, {180, 24}},
      {"orv.slider", {100, std::nullopt}, {20, 32}, {100, 32}},
      {"orv.slider", {4, std::nullopt}, {20, 32}, {20, 32}},  // room for its knob at the least
      {"orv.divider", {50, std::nullopt}, {9, 9}, {50, 1}},
      {"orv.text_field", {}, {10, 30}, {180, 30}},
      {"orv.picker", {}, {50, 20}, {120, 32}},
      {"orv.progress", {}, {10, 2}, {20, 6}},
      {"orv.container", {std::nullopt, 7.2}, {10.1, 3}, {11, 8}},
      {"orv.list", {}, {10, 10}, {0, 0}},
  };
  for (const Case& c : kCases) {
    natural(c.natural.width, c.natural.height, 40.5);
    EXPECT_EQ(backend.native_size(view, c.kind, c.proposal), c.answer) << c.kind;
  }
  // The same kind has another floor as a ring: 16 by 12 grows to 20 by 20, where the bar above
  // stopped at 20 by 6.
  natural(16, 12);
  shim.answer("orv_xaml_progress_is_ring", 1);
  EXPECT_EQ(backend.native_size(view, "orv.progress", {}), (Size{20, 20}));
}

TEST_F(Measurement, TextAreasBetweenTheirLines) {
  orv_core::tree::TextAreaProps props;
  props.min_lines = 2;
  props.max_lines = 5;  // style 6: size 14, lines 20 high
  const orv_core::NativeHandle area = backend.create_view("orv.text_area", orv_core::AnyValue::of(props), 3);
  struct Case {
    std::optional<double> proposed;
    double natural_height;
    Size answer;
  };
  // Two lines of 20 with 12 around them give the floor of 52, and five lines give the ceiling of
  // 112; 80 lies between and is kept. Width is at least 160, and 300 when nothing is proposed.
  const Case kCases[] = {{100, 10, {160, 52}}, {std::nullopt, 80, {300, 80}}, {400, 500, {400, 112}}};
  for (const Case& c : kCases) {
    natural(0, 0, c.natural_height);
    const Size size = backend.native_size(area, "orv.text_area", {c.proposed, std::nullopt});
    EXPECT_DOUBLE_EQ(size.width, c.answer.width);
    EXPECT_NEAR(size.height, c.answer.height, 1e-9);
  }
  backend.update_view(area, "orv.text_area",
                      orv_core::AnyValue::of(orv_core::tree::TextAreaUpdate{orv_core::tree::TextAreaUpdate::Editable{false}}),
                      std::nullopt);
  EXPECT_EQ(shim.last("orv_textarea_xaml_set_editable").integer(1), 0);
  // An update of another control's type has to pass through without a failure.
  backend.update_view(area, "orv.text_area", orv_core::AnyValue::of(orv_core::tree::ButtonUpdate{}), std::nullopt);
  backend.dispose_view(area);
  // The metrics are kept by view outside the backend's own object, so disposing the view must drop
  // its entry.
  EXPECT_EQ(text_area_metrics().size(), 0u);
}

TEST_F(Measurement, NavigationMenuListsAddTheirRows) {
  // No natural size is scripted here, so the answer has to come from this recorded pair.
  winui_state().navlist_counts.borrow_mut()->insert_or_assign(element_of(view), std::pair{2ull, 5ull});
  EXPECT_EQ(backend.native_size(view, "orv.nav_menu", {}), (Size{220, 248}));
  // The state is shared, so an entry left behind would outlive this test's view.
  winui_state().navlist_counts.borrow_mut()->clear();
}

TEST_F(Measurement, TextMetricsInTheTreesOrder) {
  shim.on("orv_xaml_measure_text", [](orv::testing::FakeCall& call) {
    // Written as a negated comparison so that NaN is refused too; a plain test for zero or less
    // would let it pass.
    if (!(call.real(1) > 0) || !std::isfinite(call.real(1))) {
      call.result = std::int64_t{1};
      return;
    }
    *call.pointer<OrvXamlTextMetrics>(5) = {10, 12, 9, 7, 1, 2, 8, 6};
    call.result = std::int64_t{0};
  });
  orv_core::text::TextFont font;
  font.weight = 1;
  const auto metrics = backend.measure_text("Hi", 12, orv_core::AnyValue::of(font));
  ASSERT_TRUE(metrics);
  // The shim's last four numbers come first here. All eight differ, so two swapped fields would
  // show.
  EXPECT_EQ(*metrics, (orv_spec::TextMetrics{1, 2, 8, 6, 10, 12, 9, 7}));
  // Weight 1 of the font arrives at the shim as 200.
  EXPECT_EQ(shim.last("orv_xaml_measure_text").integer(2), 200);
  for (double size : {0.0, -3.0, std::nan("")}) EXPECT_FALSE(backend.measure_text("Hi", size, {})) << size;
}

TEST_F(Measurement, FontFamiliesAndCanvasLists) {
  // Families are split at \x1E and their fields at \x1F, and only the first field is kept. The
  // literal is broken up because a hex escape would swallow a following digit.
  shim.answer("orv_xaml_font_families", "Inter\x1FRegular\x1F" "3\x1F" "0\x1EMono");
  EXPECT_EQ(backend.font_families(), (std::vector<std::string>{"Inter", "Mono"}));
  orv_spec::DrawItem::Text a;
  a.text = "a";
  orv_spec::DrawItem::Text b;
  b.text = "b";
  backend.set_canvas_commands(view, {{a}, {b}}, 100, 100);
  const auto update = shim.last("orv_xaml_canvas_update");
  EXPECT_EQ(update.integer(2), 18);  // two records of nine numbers
  EXPECT_EQ(update.text(3), "a\x1F" "b");
  // An empty list still sends an update, with empty text, so the earlier texts do not linger.
  backend.set_canvas_commands(view, {}, 100, 100);
  EXPECT_EQ(shim.last("orv_xaml_canvas_update").text(3), "");
}

}  // namespace
}  // namespace orv_toolkit_winui
