/*
 * Puts entries for an element into the shared registries and callback tables by hand, passes the
 * element to the backend's forget_view, then checks that the tables and the shim's record of calls
 * agree that it is gone. The last case drives the drop and drag callbacks with raw buffers and
 * explicit lengths, as native code would. The registries are reached through free functions rather
 * than through the fixture, so an entry one case leaves behind can upset the empty-table checks of
 * another. That is why cases forget their elements even after their last check.
 */
#include <gtest/gtest.h>

#include "orv/toolkit_winui/drag_drop_callbacks.hpp"
#include "orv/toolkit_winui/element_tables.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"
#include "orv/toolkit_winui/winui_state.hpp"
#include "winui_fixture.hpp"

namespace orv_toolkit_winui {
namespace {

class Teardown : public ::testing::Test, public testing::WinuiFixture {
 protected:
  // A member is built after the base classes and destroyed before them, so the shim is there for
  // the backend's whole life.
  WinuiBackend backend{{}};
};

// A sum of sizes is zero only if each table is empty, so one comparison covers the ten. Drop
// targets and text area metrics live elsewhere and are checked on their own.
std::size_t registry_entries(WinuiState& s) {
  return s.label_nodes.borrow()->size() + s.selectable_texts.borrow()->size() +
         s.fit_texts.borrow()->size() + s.label_alignment.borrow()->size() +
         s.run_labels.borrow()->size() + s.theme_appliers.borrow()->size() +
         s.marked_drag_regions.borrow()->size() + s.gesture_kinds.borrow()->size() +
         s.covers.borrow()->size() + s.cover_nodes.borrow()->size();
}

TEST_F(Teardown, ALabelThatIsADragRegionLeavesNothingBehind) {
  ElementHandle* label = orv_xaml_label_new("Hi", 1);
  WinuiState& s = winui_state();
  s.label_nodes.borrow_mut()->emplace(label, 7);
  // Keyed by node 7, not by the element, so a removal that looked only for the handle would miss
  // this entry.
  s.selectable_texts.borrow_mut()->emplace(7, "Hi");
  s.fit_texts.borrow_mut()->emplace(label, FitText{"Hi", 0, 0});
  s.label_alignment.borrow_mut()->emplace(label, 1);
  s.run_labels.borrow_mut()->insert(label);
  // Two aspects under one element: removal has to take both, not the first match.
  s.theme_appliers.borrow_mut()->emplace(ElementAspect{label, 1}, nullptr);
  s.theme_appliers.borrow_mut()->emplace(ElementAspect{label, 2}, nullptr);
  s.marked_drag_regions.borrow_mut()->insert(label);
  (*s.gesture_kinds.borrow_mut())[label].push_back(3);
  // The same pair twice, so stopping at the first match would leave one entry and a sum of 1.
  s.covers.borrow_mut()->assign({{label, 7}, {label, 7}});
  drop_target_note(label, orv_spec::DropTarget{});
  text_area_metrics().put(label, TextAreaMetrics{1, 3, 14});
  // Drops the calls made while setting up, so the two counted below come from forget_view alone.
  shim.clear_log();

  backend.forget_view(label);
  EXPECT_EQ(registry_entries(s), 0u);
  EXPECT_EQ(drop_targets().size(), 0u);
  EXPECT_EQ(text_area_metrics().size(), 0u);
  const std::vector<std::string> log = shim.log();
  ASSERT_EQ(log.size(), 2u);
  // The drag region is unmarked while the handle is still alive; destroying the element comes
  // last.
  EXPECT_EQ(log.front(), "orv_xaml_set_drag_region(e1, 0)");
  EXPECT_EQ(log.back(), "orv_xaml_destroy_element(e1)");
  // A destroyed drop target answers nothing.
  EXPECT_FALSE(drop_target_over(label, 0, 0, "text/plain", false));
}

TEST_F(Teardown, WindowsScrollContentAndNavigationGoWithTheirElement) {
  ElementHandle* root = orv_xaml_container_new();
  ElementHandle* scroll = orv_xaml_container_new();
  ElementHandle* content = orv_xaml_container_new();
  ElementHandle* nav = orv_xaml_container_new();
  ElementHandle* pages = orv_xaml_container_new();
  OrvWindow2* window = orv_xaml_window_new2("w", 10, 10, 2, 0, nullptr);
  // The window is found by its root element, so forgetting the root is enough to destroy it and
  // drop its record.
  backend.windows.push_back({window, root, false});
  WinuiState& s = winui_state();
  s.scroll_contents.borrow_mut()->emplace(scroll, content);
  NavHost host;
  host.pages_host = pages;
  s.nav_hosts.borrow_mut()->emplace(nav, host);
  // Two nodes lead to the same element; both entries must go with it.
  s.nav_nodes.borrow_mut()->emplace(1, nav);
  s.nav_nodes.borrow_mut()->emplace(2, nav);

  backend.forget_view(root);
  EXPECT_TRUE(backend.windows.empty());
  EXPECT_EQ(shim.count("orv_xaml_window_destroy"), 1u);
  backend.forget_view(scroll);
  EXPECT_TRUE(shim.destroyed(content));
  backend.forget_view(nav);
  EXPECT_TRUE(s.nav_nodes.borrow()->empty());
  EXPECT_TRUE(shim.destroyed(pages));
  // Never registered anywhere: still released.
  ElementHandle* plain = orv_xaml_container_new();
  backend.forget_view(plain);
  EXPECT_TRUE(shim.destroyed(plain));
}

TEST_F(Teardown, TheMainRootEndsTheMainWindow) {
  backend.root_element = orv_xaml_container_new();
  // The main root is held in root_element, not in the windows list, and ends through a different
  // shim call.
  backend.forget_view(backend.root_element);
  EXPECT_EQ(backend.root_element, nullptr);
  EXPECT_EQ(shim.count("orv_xaml_destroy_main_window"), 1u);
}

TEST_F(Teardown, TheSecureFieldRebuildKeepsOnlyTheDropTarget) {
  ElementHandle* old_field = orv_xaml_container_new();
  ElementHandle* new_field = orv_xaml_container_new();
  drop_target_note(old_field, orv_spec::DropTarget{{"text/plain"}});
  hand_over_drag_and_drop(old_field, new_field);
  EXPECT_FALSE(drop_targets().get(old_field));
  EXPECT_TRUE(drop_targets().get(new_field));
  EXPECT_FALSE(drag_sources().get(new_field));
  EXPECT_EQ(shim.last("orv_xaml_drop_target").element, new_field);
  // Forgetting the old field after the hand-over must not take away the entry that now belongs to
  // the new one.
  backend.forget_view(old_field);
  EXPECT_TRUE(drop_targets().get(new_field));
  // Empties the shared table again, since another case expects it to have no entries.
  backend.forget_view(new_field);
}

TEST_F(Teardown, DropsAndDrags) {
  ElementHandle* target = orv_xaml_container_new();
  bool dropped = false;
  orv_spec::DropTarget drop{{"text/plain"}};
  // The handler captures a local by reference, so its target must be forgotten before this case
  // returns.
  drop.on_drop_handler = std::make_shared<const std::function<std::uint8_t(orv_spec::DropEvent)>>(
      [&](orv_spec::DropEvent) -> std::uint8_t { dropped = true; return 1; });
  drop_target_note(target, drop);
  // The offered types arrive as one newline-separated string, and a single match among them is
  // enough.
  EXPECT_TRUE(drop_target_over(target, 1, 1, "image/png\ntext/plain\n", false));
  EXPECT_FALSE(drop_target_over(target, 1, 1, "image/png", false));
  const std::uint8_t one_byte = 0;
  // Past 64 MiB the bytes are never read (the buffer here is one byte long).
  EXPECT_FALSE(drop_target_drop(target, 0, 0, &one_byte, kMaxDropBytes + 1, false));
  orv_spec::DragPayload payload;
  payload.items.push_back({{{"text/plain", orv_spec::make_drag_bytes("hi")}}});
  // One encoding serves both directions: these bytes are decoded by the drop here and must come
  // back unchanged from the drag below.
  const std::vector<std::uint8_t> bytes = *orv_spec::encode_drag_payload(payload);
  EXPECT_TRUE(drop_target_drop(target, 0, 0, bytes.data(), bytes.size(), true));
  EXPECT_TRUE(dropped);

  ElementHandle* source = orv_xaml_container_new();
  drag_source_note(source, std::make_shared<const std::function<std::optional<orv_spec::DragPayload>(
                               double, double)>>([](double, double) { return std::nullopt; }));
  // 99 is a marker: when the provider gives no payload the length is left unwritten, so a caller
  // must test the pointer first.
  std::uint64_t length = 99;
  EXPECT_EQ(drag_source_payload(source, 0, 0, &length), nullptr);
  EXPECT_EQ(length, 99u);
  // Noting a source again replaces its provider; the earlier one would still answer with nothing.
  drag_source_note(source, std::make_shared<const std::function<std::optional<orv_spec::DragPayload>(
                               double, double)>>([&](double, double) { return payload; }));
  std::uint8_t* buffer = drag_source_payload(source, 0, 0, &length);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + length), bytes);
  // The buffer belongs to the caller, who returns it with its length; a null buffer of length 0 is
  // accepted too.
  free_shim_buffer(buffer, length);
  free_shim_buffer(nullptr, 0);
  backend.forget_view(target);
  backend.forget_view(source);
}

}  // namespace
}  // namespace orv_toolkit_winui
