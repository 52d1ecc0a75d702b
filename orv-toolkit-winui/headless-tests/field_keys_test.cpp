// A field that takes the vertical arrows (a stepper's number field) in a
// sheet: the arrows reach its node, and Escape goes on to close the sheet.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "headless_fixture.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/core/tree/node_id.hpp"
#include "orv/spec/key_input.hpp"
#include "orv/toolkit_winui/winui_state.hpp"
#include "orv/ui/test_control.hpp"

namespace orv_toolkit_winui::headless {
namespace {

using orv_core::AnyValue;
using orv_core::NativeHandle;
namespace tree = orv_core::tree;

constexpr ContextWord kSheet = 7;
// The one is widened to 64 bits before the shift, since shifting a 32-bit int by 32 is undefined;
// the word comes to 0x100000009.
constexpr ContextWord kField = (std::uint64_t{1} << 32) | 9;

TEST_F(HeadlessTest, AFieldTakingTheArrowsInASheetLeavesEscapeToTheSheet) {
  backend.root_element = orv_xaml_window_root(backend.main_window);
  *winui_state().content_size.borrow_mut() = {640, 480};
  const NativeHandle sheet = backend.create_view("orv.cover", AnyValue::of(tree::CoverProps{1, 0}), kSheet);
  const NativeHandle field = backend.create_view("orv.text_field", AnyValue::of(tree::TextFieldProps{"3"}), kField);
  backend.attach_native(sheet, field, 0);
  backend.set_view_frame(field, {10, 10, 200, 32}, std::nullopt);
  backend.update_view(sheet, "orv.cover", AnyValue::of(tree::CoverUpdate{tree::CoverUpdate::Show{}}), std::nullopt);
  // The key set is filed under the node key made from the same word the field was created with;
  // under another key it would not belong to this field.
  orv_spec::key_set_add_arrows(tree::NodeId::from_word(kField).key());
  settle();
  // Keys are injected into the window, not into an element, so the field must hold the focus
  // before the first one.
  orv_xaml_control_focus(element_of(field), 1);
  settle();
  // Drops whatever showing the sheet and focusing the field delivered, so that only the keys'
  // events are compared.
  delivered.clear();
  for (const std::uint32_t key : {orv_ui::kKeyUp, orv_ui::kKeyEscape}) {
    orv_ui::test_control::inject_key(window(), key, true);
    orv_ui::test_control::inject_key(window(), key, false);
    settle();
  }
  // Four injections should leave three entries: Up's press and release, both with the field's
  // context, and a single back request with the sheet's context for Escape's pair. Events of other
  // kinds are passed over.
  std::vector<std::pair<ContextWord, std::uint8_t>> seen;
  for (const Delivered& d : delivered)
    if (d.event.kind == tree::event_kind::key || d.event.kind == tree::event_kind::back_requested)
      seen.emplace_back(d.context, d.event.kind);
  EXPECT_EQ(seen, (std::vector<std::pair<ContextWord, std::uint8_t>>{{kField, tree::event_kind::key},
                                                                      {kField, tree::event_kind::key},
                                                                      {kSheet, tree::event_kind::back_requested}}))
      << "the arrow's press and release, then the sheet's Escape";
  // The key set was added through a free function, not through the backend, so disposing the field
  // is not relied on to remove it.
  orv_spec::key_sets_forget(tree::NodeId::from_word(kField).key());
  backend.detach_native(sheet, field);
  backend.dispose_view(field);
  backend.dispose_view(sheet);
  // The main window's root goes last, with the overlay layer the sheet was
  // shown in.
  backend.dispose_view(handle_of(backend.root_element));
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
