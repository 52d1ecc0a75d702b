// A tap that navigates is recorded with the navigation it caused after it;
// replayed, the tap navigates again and the navigate step, finding its
// route shown, changes nothing: the replay ends where the recording did.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <thread>

#include "installed_tree.hpp"
#include "orv/core/nav/route_table.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/pieces/leaves/button.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/nav/nav_piece.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/script/action_recorder.hpp"
#include "orv/script/step_executor.hpp"
#include "orv/testing/temp_folder.hpp"

namespace orv_script::replay_test {

// Default comparison goes by index alone, so two paths are equal when they hold the same stops in
// the same order.
struct Stop {
  int index = 0;  // 0: the start
  bool operator==(const Stop&) const = default;
};

}  // namespace orv_script::replay_test

// The specialisation has to come before any use that would instantiate the primary template for
// Stop, so it stands ahead of the session code.
template <>
struct orv_pieces::nav::NavRouteTraits<orv_script::replay_test::Stop> {
  using Stop = orv_script::replay_test::Stop;
  static std::string path(const Stop& s) { return s.index == 0 ? "start" : fmt::format("stop-{}", s.index); }
  // Reverses path for indices 0 to 3 only: "stop-3" gives Stop{3}, while "stop-0", "stop-4" and an
  // empty text give nullopt. A further stop needs a higher bound here and in the destination loop.
  static std::optional<Stop> parse(std::string_view text) {
    if (text == "start") return Stop{};
    for (int i = 1; i <= 3; ++i)
      if (text == fmt::format("stop-{}", i)) return Stop{i};
    return std::nullopt;
  }
};

namespace orv_script {
namespace {

namespace steps = orv_script_protocol::steps;
using orv_core::tree::NativeEvent;
using orv_core::tree::NodeId;
using orv_pieces::nav::NavRouteTraits;
using replay_test::Stop;
using Path = orv_reactive::Signal<std::vector<Stop>>;

// A navigation over three stops, shown at stop 1, and an "add" button that
// pushes the next stop onto the path, as a button that saves and shows what
// it saved does.
struct Session {
  Session() {
    namespace nav = orv_pieces::nav;
    // The page function holds its own shared_ptr to the list, so it can log builds for as long as
    // the navigation keeps it.
    auto page = [built = built](const Stop& s) -> orv_pieces::AnyPiece {
      built->push_back(NavRouteTraits<Stop>::path(s));
      return orv_pieces::leaves::LabelPiece("stop");
    };
    nav::NavPiece<Stop> piece("Stops", path);
    for (int i = 0; i <= 3; ++i) {
      nav::NavDestination d;
      d.title = orv_pieces::sources::TextSource(std::string_view(NavRouteTraits<Stop>::path({i})));
      piece = std::move(piece).destination(Stop{i}, std::move(d));
    }
    std::move(piece).style(nav::NavStyle::Sidebar).screen(page).build({tree.stack});
    orv_pieces::leaves::ButtonPiece add(orv_pieces::sources::TextSource("Add"));
    // Appends the last index plus one, so {1} becomes {1, 2}. back() needs a non-empty path, which
    // holds because the path starts with stop 1 and nothing here removes it.
    add.action = [path = path] { path.update([](std::vector<Stop>& p) { p.push_back({p.back().index + 1}); }); };
    orv_pieces::dress(std::move(add)).id("add").build({tree.stack});
    orv_core::shell::tree_layout_if_dirty();
    orv_core::shell::pump_events();
  }

  // Includes the pages built as well as the route and path, so a page built again shows up even
  // when the path ends the same.
  std::string state() const {
    std::string text = orv_core::nav::current_route_path().value_or("none") + " path";
    for (const Stop& s : path.get_untracked()) text += " " + NavRouteTraits<Stop>::path(s);
    text += " built";
    for (const std::string& b : *built) text += " " + b;
    return text;
  }

  // Members are initialised in this order before the constructor body uses them, and destroyed in
  // reverse, so the tree goes last.
  testing::InstalledTree tree;
  Path path = Path::create({Stop{1}});
  std::shared_ptr<std::vector<std::string>> built = std::make_shared<std::vector<std::string>>();
};

TEST(ShownRouteReplay, ATapThatNavigatesReplaysToTheStateItWasRecordedIn) {
  std::vector<Step> recorded;
  std::string live;
  // The recording thread is joined before the replay thread starts, so the two sessions never
  // overlap and both results are complete when read.
  std::thread([&] {
    const orv::testing::TempFolder folder{"orv-replay"};
    Session session;
    // Recording starts after the session is built, so showing stop 1 is not among the steps.
    ActionRecorder::start(folder.path() / "flow.yaml");
    const NodeId add = *orv_core::shell::tree_find_element({"add"});
    orv_core::shell::send_node_event(add.to_word(), NativeEvent{orv_core::tree::event_kind::click, {}});
    orv_core::shell::pump_events();
    const auto state = script_thread_state().borrow();
    // Copied out because the steps are replayed after this thread and its session have ended.
    recorded.assign(state->recorder.steps().begin(), state->recorder.steps().end());
    live = session.state();
  }).join();
  ASSERT_EQ(recorded, (std::vector<Step>{steps::Tap{.id = "add", .repeat = 1}, steps::Navigate{.route = "stop-2"}}));
  EXPECT_EQ(live, "stop-2 path stop-1 stop-2 built stop-1 stop-2");

  std::thread([&] {
    Session session;
    std::uint32_t sequence = 1;
    // The tap, sequence 1, already makes the path {1, 2}; the navigate, sequence 2, must then add
    // neither a path entry nor a build.
    for (const Step& step : recorded) {
      const StepOutcome outcome = StepExecutor::execute(step, sequence++);
      EXPECT_TRUE(outcome.ok) << outcome.error.value_or("");
    }
    EXPECT_EQ(session.state(), live) << "the navigate step found its route shown and left the path alone";
  }).join();
}

}  // namespace
}  // namespace orv_script
