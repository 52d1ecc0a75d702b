#pragma once
// How pieces built inside a navigation piece find it: the navigation pushes
// a context record on the thread's stack around every build of its content,
// and the pages it builds push the conditions under which routers they
// register apply. A navigation nested in another marks its scope, so only
// the outermost registers a router and publishes its selection.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "orv/core/tree/node_id.hpp"
#include "orv/localization_ui/localized_text.hpp"
#include "orv/pieces/nav/nav_layout.hpp"
#include "orv/pieces/sources/source.hpp"

namespace orv_pieces::nav {

using orv_core::tree::NodeId;

// What the back event does while a page is on top; called with the low byte
// of the event's value, it answers whether it went back (one that does
// nothing now answers false, and the route table's back step goes on).
using PendingAction = std::function<bool(std::uint8_t)>;
using PendingList = std::vector<std::shared_ptr<const PendingAction>>;
using Condition = std::shared_ptr<const std::function<bool()>>;

// Marks the scope of a navigation. Only the marker of one built inside
// another hides what its content publishes and registers; the outermost
// navigation's content routes and publishes for the application.
struct NavMarker {
  bool outermost = false;
};

struct NavContext {
  NodeId nav;
  std::shared_ptr<NavLayoutState> layout;  // the page map and the mode
  std::shared_ptr<PendingList> pending;
  std::shared_ptr<bool> fixed_sidebar;
  std::shared_ptr<std::uint64_t> page_counter;
  std::uint8_t mode_byte = 2;
};

struct PiecesNavState {
  std::vector<NavContext> contexts;
  std::vector<Condition> enabled_conditions;
  std::uint64_t presentation_counter = 1;
  std::unordered_map<std::size_t, std::uint64_t> level_counts;  // by context depth
};

// The calling thread's state, made on first use.
PiecesNavState& pieces_nav_state();

// Runs `build` with `context` pushed on the thread's stack.
void with_nav_context(NavContext context, const std::function<void()>& build);
// Runs `build` with `condition` pushed on the thread's conditions.
void nav_with_condition(Condition condition, const std::function<void()>& build);
std::vector<Condition> nav_conditions_snapshot();
// True when every condition answers true (asked in order).
bool all_enabled(const std::vector<Condition>& conditions);

// True when no scope from the current one up is inside a nested
// navigation: the nearest NavMarker, if any, is the outermost navigation's.
bool nav_context_absent();
// Reports the selected route as the application's current path, unless a
// navigation encloses this one.
void publish_route_path(std::string_view path, std::optional<std::string_view> label);
// Counts the outermost navigation at the current depth while its scope lives.
void nav_level_enter(std::string_view name);

// A text that resolves a localised message on every read, so tracked
// readers follow the locale.
sources::TextSource localized_text_source(orv_localization_ui::LocalizedText text);

}  // namespace orv_pieces::nav
