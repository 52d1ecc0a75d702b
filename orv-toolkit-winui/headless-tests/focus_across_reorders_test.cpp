// A column of editable rows as a reactive list keeps it: rows come and go
// and move at a position, which this backend places by taking later siblings
// out and appending them again. The text box the user is typing in must not
// notice: it keeps the focus, its caret and selection, its loaded state, and
// the app hears no focus change. Nor may a slider whose thumb the pointer is
// dragging: the drag goes on and its value turns final only on release.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "headless_fixture.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/ui/test_control.hpp"

namespace orv_toolkit_winui::headless {
namespace {

using orv_core::NativeHandle;
using orv_core::tree::ContainerProps;
using orv_core::tree::SliderProps;
using orv_core::tree::TextFieldProps;

class FocusAcrossReorders : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    column = backend.create_view("orv.container", orv_core::AnyValue::of(ContainerProps{}), 1);
    root = orv_xaml_window_root(backend.main_window);
    backend.attach_native(handle_of(root), column, 0);
    for (std::uint64_t row = 0; row < 3; ++row) rows.push_back(make_row(10 + row));
    for (std::size_t i = 0; i < rows.size(); ++i) backend.attach_native(column, rows[i].container, i);
    settle();
  }

  void TearDown() override {
    for (auto* list : {&rows, &gone})
      for (const Row& row : *list) {
        backend.dispose_view(row.field);
        backend.dispose_view(row.container);
      }
    backend.dispose_view(column);
    orv_xaml_destroy_element(root);
    HeadlessTest::TearDown();
  }

  // The window's content, through a handle of the test's own.
  ElementHandle* root = nullptr;

  struct Row {
    NativeHandle container;
    NativeHandle field;
  };

  // One row of the list: a container holding a text box, as a row template
  // with an input would be.
  Row make_row(std::uint64_t context) {
    Row row{backend.create_view("orv.container", orv_core::AnyValue::of(ContainerProps{}), context),
            backend.create_view("orv.text_field", orv_core::AnyValue::of(TextFieldProps{}), context + 100)};
    backend.attach_native(row.container, row.field, 0);
    return row;
  }

  orv_ui::Element& field(const Row& row) { return *shim::element_of(element_of(row.field)); }

  // The middle row's box has the focus, "hello" typed and "ell" selected;
  // the app heard of the focus.
  orv_ui::Element& focus_middle_box() {
    orv_ui::Element& box = field(rows[1]);
    orv_xaml_text_field_set_text(element_of(rows[1].field), "");
    EXPECT_TRUE(window().focus(box, orv_ui::FocusState::pointer));
    orv_ui::test_control::inject_text(window(), "hello");
    settle();
    box.select_text(1, 4);
    delivered.clear();
    return box;
  }

  std::vector<std::uint8_t> focus_news() const {
    std::vector<std::uint8_t> news;
    for (const Delivered& d : delivered)
      if (d.event.kind == orv_core::tree::event_kind::focus_changed) news.push_back(*d.event.payload_as<std::uint8_t>());
    return news;
  }

  NativeHandle column = 0;
  std::vector<Row> rows;
  std::vector<Row> gone;  // rows taken out of the column
};

TEST_F(FocusAcrossReorders, FocusedBoxKeepsFocusCaretAndLoadedStateAsRowsComeGoAndMove) {
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"a row inserted above",
       [this] {
         rows.insert(rows.begin(), make_row(20));
         backend.attach_native(column, rows.front().container, 0);
       }},
      {"a row removed above",
       [this] {
         backend.detach_native(column, rows.front().container);
         gone.push_back(rows.front());
         rows.erase(rows.begin());
       }},
      {"the box's own row moved to the top",
       [this] {
         backend.detach_native(column, rows[1].container);
         backend.attach_native(column, rows[1].container, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    orv_ui::Element& box = focus_middle_box();
    bool unloaded = false;
    const auto token =
        box.add_handler(orv_ui::Event::unloaded, [&](orv_ui::Element&, orv_ui::EventArgs&) { unloaded = true; });
    c.change();
    settle();
    box.remove_handler(token);
    EXPECT_EQ(window().focused(), &box);
    EXPECT_EQ(box.get_int(orv_ui::Prop::selection_start), 1);
    EXPECT_EQ(box.get_int(orv_ui::Prop::selection_end), 4);
    EXPECT_TRUE(box.is_loaded());
    EXPECT_FALSE(unloaded);
    EXPECT_TRUE(focus_news().empty());
    // Typing goes on into the same box, over its selection.
    orv_ui::test_control::inject_text(window(), "i");
    settle();
    EXPECT_EQ(box.get_string(orv_ui::Prop::text), "hio");
  }
}

// The rows lie over each other here, the last on top: its slider takes the press.
TEST_F(FocusAcrossReorders, ASliderHeldInTheLastRowGoesOnFollowingThePointerAsARowIsInsertedAbove) {
  SliderProps props;
  props.maximum = 100;
  const NativeHandle slider = backend.create_view("orv.slider", orv_core::AnyValue::of(props), 500);
  backend.attach_native(rows.back().container, slider, 1);
  settle();
  orv_ui::Element& thumb = *shim::element_of(element_of(slider));
  const auto at = [&](double fraction) {
    const orv_ui::Size size = thumb.actual_size();
    return thumb.transform_to_window().apply({size.width * fraction, size.height / 2});
  };
  const auto slider_news = [&] {
    std::vector<std::uint8_t> news;
    for (const Delivered& d : delivered)
      if (d.context == 500) news.push_back(d.event.kind);
    return news;
  };
  orv_ui::test_control::inject_pointer(window(), orv_ui::PointerPhase::down, at(0.2));
  settle();
  ASSERT_EQ(window().pointer_capture(1), &thumb);
  delivered.clear();

  rows.insert(rows.begin(), make_row(20));
  backend.attach_native(column, rows.front().container, 0);
  settle();
  EXPECT_EQ(window().pointer_capture(1), &thumb);
  orv_ui::test_control::inject_pointer(window(), orv_ui::PointerPhase::move, at(0.8));
  settle();
  using namespace orv_core::tree::event_kind;
  EXPECT_EQ(slider_news(), (std::vector<std::uint8_t>{value_changed})) << "the thumb follows; nothing is final yet";
  orv_ui::test_control::inject_pointer(window(), orv_ui::PointerPhase::up, at(0.8));
  settle();
  EXPECT_EQ(slider_news(), (std::vector<std::uint8_t>{value_changed, value_changed, value_committed}))
      << "the release makes the value final";
  backend.dispose_view(slider);
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
