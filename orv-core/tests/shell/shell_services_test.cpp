/*
 * Checks that shell services connect outside events to their receivers. Menu and toolbar events
 * carry the number of a registered action and reach it when the queue is pumped; autodrive steps
 * go through a host that turns them into ordinary node events. The services must be installed
 * before command events are pumped.
 */
#include "orv/core/shell/shell_services.hpp"

#include <gtest/gtest.h>

#include "orv/core/autodrive/autodrive.hpp"
#include "orv/core/menu/menu_registry.hpp"
#include "orv/core/toolbar/toolbar_model.hpp"
#include "support/fresh_thread.hpp"
#include "support/shell_fixture.hpp"

namespace orv_core::shell {
namespace {

using orv_core::testing::on_fresh_thread;

TEST(ShellServices, CommandEventsReachTheirActions) {
  on_fresh_thread([] {
    orv_core::testing::InstalledTree installed;
    install_shell_services();
    int commands = 0;
    std::vector<bool> toggles;
    const std::uint64_t command = menu::register_action([&] { ++commands; });
    const std::uint64_t toggle = toolbar::register_toolbar_action(
        [&](const toolbar::ToolbarEvent& e) { toggles.push_back(std::get<toolbar::Toggled>(e).on); });
    // A menu event carries only the action's number, while the toolbar event below pairs its
    // number with the new state. Neither names a node, so the payload alone selects the receiver.
    queue_backend_event({event_kind::menu_action, tree::kNoNodeWord, tree::AnyValue::of(command)});
    queue_backend_event({event_kind::toolbar_event, tree::kNoNodeWord,
                         tree::AnyValue::of(toolbar::ToolbarEventPayload{toggle, toolbar::Toggled{true}})});
    // Queuing alone runs nothing; both actions are called from this pump.
    pump_events();
    EXPECT_EQ(commands, 1);
    EXPECT_EQ(toggles, std::vector<bool>{true});
  });
}

TEST(ShellServices, AutodriveEventsArriveAsNativeEvents) {
  on_fresh_thread([] {
    orv_core::testing::InstalledTree installed;
    const NodeId node = installed.add();
    std::vector<std::string> log;
    installed.record(node, "n", log);
    autodrive::ShellAutodriveHost host;
    host.send_node_event(node, autodrive::Press{});
    host.send_node_event(node, autodrive::Selection{2});
    // A press arrives as kind 0 and a selection as kind 6. The log holds only the kind, so the
    // selected index 2 is not checked here.
    EXPECT_EQ(log, (std::vector<std::string>{"n 0", "n 6"}));
  });
}

// A label takes the text as a synthesized text event before the change
// is reported; without it the script's text never reaches the node.
TEST(ShellServices, AutodriveTextIsSetOnTheNodeBeforeItIsReported) {
  on_fresh_thread([] {
    orv_core::testing::InstalledTree installed;
    const NodeId label = installed.add("orv.label");
    // The script finds its node by this identifier, so it has to be set before the script runs.
    backend_call([&](tree::NodeOps& t) { t.set_element_id(label, "city"); });
    std::vector<std::string> log;
    installed.record(label, "city", log);
    autodrive::ShellAutodriveHost host;
    autodrive::run_autodrive("city:text:Lisbon", host);
    // Kind 43 is the synthesized text event and kind 1 the reported change; the reverse order
    // would let a change handler read the old text.
    EXPECT_EQ(log, (std::vector<std::string>{"city 43", "city 1"}));
  });
}

}  // namespace
}  // namespace orv_core::shell
