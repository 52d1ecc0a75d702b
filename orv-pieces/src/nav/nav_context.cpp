/*
 * Keeps per-thread stacks of navigation contexts and conditions, each entry present only while its
 * build callback runs. Code that needs the conditions after the build takes a snapshot during it.
 * Path publishing instead depends on the marker found through the current reactive scope.
 */
#include "orv/pieces/nav/nav_context.hpp"

#include <utility>

#include "orv/base/scope_guard.hpp"
#include "orv/core/nav/route_table.hpp"
#include "orv/reactive/scope.hpp"

namespace orv_pieces::nav {

PiecesNavState& pieces_nav_state() {
  thread_local PiecesNavState state;
  return state;
}

namespace {

// Runs `build` with `value` on top of `stack`; popped whatever the build
// does, so a fault leaves the stack as it was.
template <class T>
void with_pushed(std::vector<T>& stack, T value, const std::function<void()>& build) {
  stack.push_back(std::move(value));
  // Created after the push, so a push that throws pops nothing.
  const orv::ScopeExit pop([&stack] {
    if (!stack.empty()) stack.pop_back();
  });
  build();
}

}  // namespace

void with_nav_context(NavContext context, const std::function<void()>& build) {
  with_pushed(pieces_nav_state().contexts, std::move(context), build);
}

void nav_with_condition(Condition condition, const std::function<void()>& build) {
  with_pushed(pieces_nav_state().enabled_conditions, std::move(condition), build);
}

std::vector<Condition> nav_conditions_snapshot() { return pieces_nav_state().enabled_conditions; }

// An empty list counts as enabled. The first false ends the loop, so later conditions are not
// called.
bool all_enabled(const std::vector<Condition>& conditions) {
  for (const Condition& condition : conditions)
    if (!(*condition)()) return false;
  return true;
}

bool nav_context_absent() {
  const std::shared_ptr<NavMarker> marker = orv_reactive::Scope::current().use_context<NavMarker>();
  return !marker || marker->outermost;
}

// A marker that is not outermost suppresses publishing, so nested navigation leaves the current
// path alone.
void publish_route_path(std::string_view path, std::optional<std::string_view> label) {
  if (!nav_context_absent()) return;
  orv_core::nav::set_current_path(path, label);
}

void nav_level_enter(std::string_view) {
  // Captured now because the stack may have changed by cleanup: entering under two contexts raises
  // count 2, and cleanup lowers that same entry.
  const std::size_t depth = pieces_nav_state().contexts.size();
  ++pieces_nav_state().level_counts[depth];
  orv_reactive::Scope::current().on_cleanup([depth] {
    auto& counts = pieces_nav_state().level_counts;
    if (auto found = counts.find(depth); found != counts.end() && found->second > 0) --found->second;
  });
}

sources::TextSource localized_text_source(orv_localization_ui::LocalizedText text) {
  return sources::TextSource::computed([text = std::move(text)] { return text.resolve(); });
}

}  // namespace orv_pieces::nav
