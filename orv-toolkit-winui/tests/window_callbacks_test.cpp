/*
 * Calls the callbacks the shim would invoke, with raw integers and pointers, and checks the typed
 * events they turn into. Events go through the sink that the fixture installs and land in
 * `delivered` in call order, so `payload<T>(i)` reads the event of the i-th delivery, not of the
 * i-th call. Callbacks that post work instead of delivering are checked through the shim's queue,
 * which stands still until `run_posted`. Some tests also write to or read the thread's
 * `winui_state()`, which outlives a single test.
 */
#include "orv/toolkit_winui/window_callbacks.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "orv/core/documents/opened_files.hpp"
#include "orv/core/present/presentation.hpp"
#include "orv/core/toolbar/toolbar_item.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/testing/log_capture.hpp"
#include "orv/toolkit_winui/winui_state.hpp"
#include "winui_fixture.hpp"

namespace orv_toolkit_winui {
namespace {

namespace kind = orv_core::tree::event_kind;
using orv_core::tree::SizeReport;

class WindowCallbacks : public ::testing::Test, public testing::WinuiFixture {};

TEST_F(WindowCallbacks, ApplicationAndWindowEvents) {
  orv::testing::LogCapture log;
  on_main_resized(800, 600);
  on_quit_request();
  on_window2_resized(5, 300, 200);
  on_window2_close(5);
  on_window2_active(5, 1);
  on_window_state(5, 7);
  // Ten calls give nine events: 5 delivers nothing, so the payload at index 6 is the 3 of the next
  // call and every later index is one behind its call.
  on_lifecycle(5);
  on_lifecycle(3);
  on_menu_command(42);
  on_pointer_mode(9);
  struct Expected {
    std::uint64_t context;
    std::uint8_t kind;
  };
  const Expected kExpected[] = {{kNoNode, kind::window_resized}, {kNoNode, kind::close_requested},
                                {5, kind::window_resized},       {5, kind::close_requested},
                                {5, kind::window_activated},     {5, kind::window_state_changed},
                                {kNoNode, kind::lifecycle},      {kNoNode, kind::menu_command},
                                {kNoNode, kind::pointer_kind_changed}};
  // This has to be an ASSERT: the loop indexes kExpected by the size of `delivered`, and a surplus
  // event would read past the array.
  ASSERT_EQ(delivered.size(), std::size(kExpected));
  for (std::size_t i = 0; i < delivered.size(); ++i) {
    EXPECT_EQ(delivered[i].context, kExpected[i].context) << i;
    EXPECT_EQ(delivered[i].event.kind, kExpected[i].kind) << i;
  }
  EXPECT_EQ(payload<SizeReport>(0).width, 800.0);
  // The main window's size is also stored in the state, besides being delivered as an event.
  EXPECT_EQ(*winui_state().content_size.borrow(), std::make_pair(800.0, 600.0));
  EXPECT_EQ(payload<std::uint8_t>(5), 0);  // an unknown state is Normal
  EXPECT_TRUE(log.contains("xaml: window state now Normal"));
  EXPECT_EQ(payload<std::uint8_t>(6), 3);
  EXPECT_EQ(payload<std::uint64_t>(7), 42u);
  EXPECT_EQ(payload<std::uint8_t>(8), 1) << "an unknown pointer mode is a mouse";
}

TEST_F(WindowCallbacks, PointerModeKeepsTouchAndPenApart) {
  // Each pair is the raw mode and the payload expected for it. 3 and -1 lie just outside the range
  // at either end, and both arrive as 1.
  const std::pair<std::int32_t, std::uint8_t> kCases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 1}, {-1, 1}};
  for (const auto& [mode, kind] : kCases) on_pointer_mode(mode);
  ASSERT_EQ(delivered.size(), std::size(kCases));
  for (std::size_t i = 0; i < delivered.size(); ++i) {
    EXPECT_EQ(delivered[i].context, kNoNode);
    EXPECT_EQ(payload<std::uint8_t>(i), kCases[i].second) << kCases[i].first;
  }
}

TEST_F(WindowCallbacks, ToolbarSearchEvents) {
  namespace toolbar = orv_core::toolbar;
  // A selection at -4 arrives as index 0. The null text is accepted here and for the toggle, since
  // only the submission reads its text.
  on_toolbar_search(9, 2, -4, nullptr);
  on_toolbar_search(9, 3, 0, "Porto");
  on_toolbar_search(9, 0, 1, nullptr);
  ASSERT_EQ(delivered.size(), 3u);
  const auto& chosen = payload<toolbar::ToolbarEventPayload>(0);
  EXPECT_EQ(chosen.native_id, 9u);
  EXPECT_EQ(std::get<toolbar::Selected>(chosen.event).index, 0u);
  EXPECT_EQ(std::get<toolbar::Submitted>(payload<toolbar::ToolbarEventPayload>(1).event).text, "Porto");
  EXPECT_TRUE(std::get<toolbar::Toggled>(payload<toolbar::ToolbarEventPayload>(2).event).on);
}

TEST_F(WindowCallbacks, PresentationAnswers) {
  using namespace std::string_literals;
  // The paths arrive as one string, split at 0x1F. The literal is in two pieces because a hex
  // escape takes every hex digit after it, so "\x1Fb" would be read as a single escape.
  on_present_result(3, 3, 0, "a\x1F" "b");
  // 9 is no known answer kind, so the request is still answered, as dismissed.
  on_present_result(4, 9, 0, nullptr);
  on_present_result(5, 1, 2, nullptr);
  on_present_result(6, 1, -1, nullptr);
  ASSERT_EQ(delivered.size(), 4u);
  EXPECT_EQ(payload<orv_core::present::PresentResponse>(0).request_id, 3u);
  EXPECT_EQ(std::get<orv_spec::DialogAnswerPaths>(payload<orv_core::present::PresentResponse>(0).answer).paths,
            (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(std::holds_alternative<orv_spec::DialogDismissed>(payload<orv_core::present::PresentResponse>(1).answer));
  EXPECT_EQ(std::get<orv_spec::DialogAnswerButton>(payload<orv_core::present::PresentResponse>(2).answer).index, 2u);
  EXPECT_TRUE(std::holds_alternative<orv_spec::DialogDismissed>(payload<orv_core::present::PresentResponse>(3).answer))
      << "a negative index names no button, not the first one";
}

TEST_F(WindowCallbacks, ForwardedCommandLinesReachTheOpenedFiles) {
  // The batches wait for the program's handler, for the life of the process:
  // only those this test adds count.
  const std::size_t before = orv_core::documents::pending_opened_files().size();
  // The explicit length keeps the embedded zero bytes: 15 characters and a zero, then 13 and a
  // zero, make 30. Without it the string would end after the flag.
  const std::string bytes("--orv-open-file\0/trips/a.trip\0", 30);
  on_forwarded_args(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  // An empty block posts nothing, which is why a single posted task is run below.
  on_forwarded_args(bytes.data(), 0);
  EXPECT_EQ(orv_core::documents::pending_opened_files().size(), before);  // not inside the callback
  EXPECT_EQ(shim.run_posted(), 1u);
  const auto batches = orv_core::documents::pending_opened_files();
  ASSERT_EQ(batches.size(), before + 1);
  EXPECT_THAT(batches.back(), ::testing::ElementsAre("/trips/a.trip"));
}

TEST_F(WindowCallbacks, NavigationAndInspectorSizes) {
  // A made-up address that serves as the key joining the two maps: node 1 leads to `nav`, and
  // `nav` leads to `host`.
  Element nav = reinterpret_cast<Element>(0x10);
  NavHost host;
  host.menu_node = 77;
  host.has_content = true;
  host.content_page_node = 80;
  host.pages = {{nullptr, 81, "a"}, {nullptr, 82, "b"}};
  winui_state().nav_nodes.borrow_mut()->insert_or_assign(1, nav);
  winui_state().nav_hosts.borrow_mut()->insert_or_assign(nav, host);
  winui_state().inspector_children.borrow_mut()->insert_or_assign(2, InspectorChildren{90, 91});
  on_nav_selected(1, 3);
  // Third argument 1 means the content page, node 80. With 0 the size goes to every page, 81 and
  // then 82, and a width of 0 reaches none of them.
  on_nav_content_resized(1, 1, 100, 50);
  on_nav_content_resized(1, 0, 100, 50);
  on_nav_content_resized(1, 0, 0, 50);
  // Side 1 picks the second child of {90, 91}.
  on_inspector_resized(2, 1, 10, 10);
  on_tab_event(1, 1, 2, nullptr);
  on_nav_selected(99, 3);  // no navigation element
  std::vector<std::uint64_t> targets;
  for (const auto& d : delivered) targets.push_back(d.context);
  EXPECT_THAT(targets, ::testing::ElementsAre(77, 80, 81, 82, 91, 1));
  // The sixth event is the tab's: action 1 becomes the close name, index 2 becomes the number 2.0,
  // and the null text becomes an empty string.
  const auto& tab = payload<orv_core::tree::CustomEvent>(5);
  EXPECT_EQ(tab.name, "orv:tab-close");
  EXPECT_EQ(tab.value, "");
  EXPECT_EQ(tab.number, 2.0);
  // These maps belong to the thread's state and not to the fixture, so entries left here would
  // still be found by later tests.
  winui_state().nav_nodes.borrow_mut()->clear();
  winui_state().nav_hosts.borrow_mut()->clear();
  winui_state().inspector_children.borrow_mut()->clear();
}

TEST_F(WindowCallbacks, LoadedControlsPostOneFlush) {
  // Ten loads share one posted flush while each node is recorded on its own. The count stops
  // before 0, so ten different nodes are used.
  for (std::uint64_t node = 10; node > 0; --node) on_control_loaded(node);
  EXPECT_EQ(shim.pending_posts(), 1u);
  EXPECT_EQ(winui_state().measure_pending.borrow()->size(), 10u);
  shim.run_posted();  // without a tree the batch is dropped
  EXPECT_TRUE(winui_state().measure_pending.borrow()->empty());
}

TEST_F(WindowCallbacks, TitleBarInsetBeforeTheTreeIsKeptNotPosted) {
  on_title_bar_inset(kNoNode, 32);
  EXPECT_EQ(shim.pending_posts(), 0u);
}

}  // namespace
}  // namespace orv_toolkit_winui
