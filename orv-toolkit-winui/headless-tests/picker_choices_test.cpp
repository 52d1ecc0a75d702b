// Pickers of every style over the real shim: the selection a refill or a new
// index gives the control is reported by the platform inside the backend's
// call, as a choice would be; only the user's choices reach the shell.

#include <gtest/gtest.h>

#include "headless_fixture.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/ui/test_control.hpp"

namespace orv_toolkit_winui::headless {
namespace {

using orv_core::AnyValue;
using orv_core::NativeHandle;
namespace tree = orv_core::tree;
using Update = tree::PickerUpdate;

class HeadlessPickers : public HeadlessTest {
 protected:
  NativeHandle shown(std::uint8_t style) {
    tree::PickerProps props;
    props.options = {"Lisbon", "Porto", "Faro"};
    props.selected = 2;
    props.style = style;
    view = backend.create_view("orv.picker", AnyValue::of(props), 5);
    if (!content) content = orv_xaml_window_content(backend.main_window);  // a handle of its own each call
    orv_xaml_add_child(content, element_of(view));
    backend.set_view_frame(view, {10, 10, 400, 120}, std::nullopt);
    settle();
    return view;
  }
  void TearDown() override {
    if (view) backend.dispose_view(view);
    if (content) orv_xaml_destroy_element(content);
    HeadlessTest::TearDown();
  }
  orv_ui::Element& control() { return *shim::element_of(element_of(view)); }
  void write(const Update& update) { backend.update_view(view, "orv.picker", AnyValue::of(update), std::nullopt); }
  std::vector<std::int64_t> choices() const {
    std::vector<std::int64_t> out;
    for (const Delivered& d : delivered)
      if (d.event.kind == tree::event_kind::selected) out.push_back(*d.event.payload_as<std::int64_t>());
    return out;
  }

  NativeHandle view = 0;
  ElementHandle* content = nullptr;
};

TEST_F(HeadlessPickers, RefillsAndNewIndicesReportNothingAndTheUsersChoiceRightAfterCounts) {
  for (const std::uint8_t style : {0, 1, 2}) {
    SCOPED_TRACE(int(style));
    shown(style);
    // Fewer options move the drop-down's selection to its last; a new index
    // checks another segment or radio button.
    write(Update{Update::Options{{"Braga", "Évora"}}});
    write(Update{Update::SelectedIndex{0}});
    write(Update{Update::Options{{"Coimbra", "Sintra", "Tavira"}}});
    write(Update{Update::SelectedIndex{2}});
    settle();
    EXPECT_EQ(choices(), std::vector<std::int64_t>{});

    if (style == 0) {
      control().set(orv_ui::Prop::selected_index, std::int64_t{1});  // as the opened list does for a row
    } else {
      orv_ui::Element& option = *control().children()[1];
      const orv_ui::Size size = option.actual_size();
      orv_ui::test_control::click_at(window(), option.transform_to_window().apply({size.width / 2, size.height / 2}));
    }
    settle();
    EXPECT_EQ(choices(), std::vector<std::int64_t>{1});
    backend.dispose_view(std::exchange(view, 0));
    delivered.clear();
  }
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
