#include "orv/pieces/nav/nav_controller.hpp"

#include <algorithm>
#include <functional>
#include <utility>

#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/pieces/nav/nav_page.hpp"
#include "orv/pieces/sources/bind_text_source.hpp"
#include "send_nav.hpp"

namespace orv_pieces::nav {

namespace shell = orv_core::shell;
namespace tree = orv_core::tree;
using Update = tree::NavUpdate;

namespace {

void select(const NavController& c, std::optional<std::size_t> position) {
  if (*c.selection_node) {
    std::optional<std::int64_t> index;
    if (position) index = static_cast<std::int64_t>(*position);
    shell::node_update_props(**c.selection_node,
                             tree::AnyValue::of(tree::NavMenuUpdate{tree::NavMenuUpdate::Selection{index}}));
  }
}

bool replaces_top(NavMode mode) { return mode == NavMode::Split || mode == NavMode::Stack; }

void pop_pending(NavController& c) {
  if (!c.context.pending->empty()) c.context.pending->pop_back();
}

// Disposes a page and removes its node; a page of a split or stack also
// leaves the native stack, and a page with a back action takes it along.
void discard_page(NavController& c, const NavStackEntry& entry, bool stacked) {
  entry.scope.dispose();
  if (stacked) {
    send_nav(c.context.nav, {Update::PopPage{}});
    shell::after_backend_call();
  }
  if (entry.backs) pop_pending(c);
  c.context.layout->page_sizes.erase(entry.page);
  shell::tree_remove_and_layout(entry.page);
}

void remove_top(NavController& c) {
  const NavStackEntry entry = std::move(c.stack.back());
  c.stack.pop_back();
  discard_page(c, entry, true);
}

void release_hold(NavController& c) {
  c.held = false;
  send_nav(c.context.nav, {Update::Hold{0}});
  shell::after_backend_call();
  pop_pending(c);
}

void dismiss_gate(const NavController& c) {
  if (!c.gate) return;
  if (const SharedGate gate = gate_of(*c.gate); gate && gate->blocks()) gate->answer(0);
}

}  // namespace

void nav_clear_stack(NavController& c) {
  while (!c.stack.empty()) remove_top(c);
  c.current_path.reset();
}

void nav_drop_back_actions(NavController& c) {
  for (auto entry = c.stack.rbegin(); entry != c.stack.rend(); ++entry)
    if (std::exchange(entry->backs, false)) pop_pending(c);
}

void nav_drop_vanished_pages(NavController& c) {
  if (replaces_top(c.context.layout->mode)) return;
  const auto vanished = [&](const NavStackEntry& e) { return !nav_route_position(*c.routes, e.key); };
  if (std::ranges::none_of(c.stack, vanished)) return;
  std::vector<NavStackEntry> gone;
  std::vector<NavStackEntry> kept;
  for (NavStackEntry& entry : c.stack) (vanished(entry) ? gone : kept).push_back(std::move(entry));
  c.stack = std::move(kept);
  for (const NavStackEntry& entry : gone) discard_page(c, entry, false);
  if (c.current_path && std::ranges::none_of(gone, [&](const NavStackEntry& e) { return e.key == *c.current_path; })) {
    // The pages after a dropped one moved up: the shown one is told where it stands now.
    for (std::size_t i = 0; i < c.stack.size(); ++i)
      if (c.stack[i].key == *c.current_path) send_nav(c.context.nav, {Update::CurrentPage{i}});
  }
}

namespace {

// Builds the page's content in its own scope, inside the navigation's
// context (split and stack) or under the condition that its tab is the
// current one (tabs and rail).
void build_page_content(NavController& c, const RouteKey& key, NavMode mode, const orv_reactive::Scope& child,
                        NodeId page, std::optional<sources::TextSource> title_source, const std::string& title) {
  orv_reactive::with_scope(child, [&] {
    AnyPiece content = c.page_builder ? c.page_builder(key) : nav_page_for_route(*c.shared, key);
    if (replaces_top(mode)) {
      with_nav_context(c.context, [&] { std::move(content).build({page}); });
    } else {
      // A tab's routers apply only while its route is the current one.
      auto current_route = std::make_shared<const std::function<bool()>>(
          [current = c.current_key, key] { return current && current() == key; });
      nav_with_condition(std::move(current_route), [&] { std::move(content).build({page}); });
    }
    // A computed title, such as one in the current language, stays the
    // header's while the page lives. Tabs all live at once and share the one
    // header, so a tab names it only while it is the tab on screen.
    std::function<bool()> on_screen;
    if (!replaces_top(mode)) on_screen = [tab = c.tab_on_screen, key] { return *tab == key; };
    if (title_source)
      sources::bind_text_effect(std::move(*title_source), title,
                                [nav = c.context.nav, on_screen = std::move(on_screen),
                                 named = c.header_named](const std::string& text) {
                                  if (on_screen && !on_screen()) return;
                                  *named = true;
                                  send_nav(nav, {Update::Title{text}});
                                  shell::after_backend_call();
                                });
  });
}

// The title a page for the destination at `position` is built with.
std::string page_title(const NavController& c, const RouteKey& key, std::size_t position) {
  if (c.second_page && c.gate_title && (c.gate_applies ? c.gate_applies(key) : true))
    return c.gate_title->get_untracked();
  if (const std::optional<sources::TextSource> source = c.shared->items.find_by_key(key))
    return source->get_untracked();
  return position < c.titles->size() ? (*c.titles)[position] : std::string();
}

// A tab shown under a header that a page named takes the header over.
void name_shown_tab(const NavController& c, const std::string& title) {
  if (!*c.header_named) return;
  send_nav(c.context.nav, {Update::Title{title}});
  shell::after_backend_call();
}

void open_path(NavController& c, const RouteKey& key, bool may_hold) {
  if (c.current_path == key) {
    // Back on the page that stayed on screen: its row is selected again.
    if (std::exchange(c.shown_row_cleared, false)) select(c, nav_route_position(*c.routes, key));
    return;
  }
  c.shown_row_cleared = false;
  const NavMode mode = c.context.layout->mode;
  const bool gate_live = mode == NavMode::Stack && c.second_page_noted && c.gate.has_value();

  if (key.empty()) {
    if (replaces_top(mode) && !c.stack.empty()) remove_top(c);
    c.current_path.reset();
    if (c.held) release_hold(c);
    const bool dismiss = c.second_page
                             ? mode == NavMode::Stack && c.second_page_noted
                             : mode == NavMode::Stack ||
                                   (mode == NavMode::Split && c.regular_size && !c.regular_size());
    if (dismiss) dismiss_gate(c);
    select(c, std::nullopt);
    return;
  }

  // Looked up before anything changes: a key naming no destination only
  // clears the selection and leaves the page on screen.
  const std::optional<std::size_t> position = nav_route_position(*c.routes, key);
  if (!position) {
    select(c, std::nullopt);
    c.shown_row_cleared = c.current_path.has_value();
    return;
  }
  const std::optional<RouteKey> shown = c.current_path;
  if (replaces_top(mode) && !c.stack.empty()) remove_top(c);
  c.current_path.reset();
  if (c.gated_follow) c.gated_follow(key);

  for (std::size_t i = 0; i < c.stack.size(); ++i) {
    if (c.stack[i].key != key) continue;
    send_nav(c.context.nav, {Update::CurrentPage{i}});
    shell::tree_layout_now();
    *c.tab_on_screen = key;
    if (*c.header_named) name_shown_tab(c, page_title(c, key, *position));
    c.current_path = key;
    select(c, position);
    return;
  }

  std::string title = *position < c.titles->size() ? (*c.titles)[*position] : std::string();
  bool dismiss_on_back = false;
  bool gated_title = false;
  if (c.second_page) {
    const bool gated = c.gate_applies ? c.gate_applies(key) : true;
    const bool hold = gated && gate_live && may_hold;
    if (hold && !c.held) {
      c.held = true;
      c.held_from = shown;
      send_nav(c.context.nav, {Update::Hold{1}});
      c.context.pending->push_back(std::make_shared<const PendingAction>([](std::uint8_t) { return false; }));
    } else if (!gated && gate_live && c.held) {
      release_hold(c);
    }
    if (hold) {
      const SharedGate gate = gate_of(*c.gate);
      if (!gate || !gate->blocks()) {
        send_nav(c.context.nav, {Update::Hold{1}});
        c.current_path = key;
        select(c, position);
        return;
      }
      dismiss_on_back = true;
    }
    if (gated && c.gate_title) {
      title = c.gate_title->get_untracked();
      gated_title = true;
    }
  }
  std::optional<sources::TextSource> title_source;
  if (!gated_title) {
    title_source = c.shared->items.find_by_key(key);
    if (title_source) title = title_source->get_untracked();
  }

  const bool member = c.shared->items.contains_key(key);
  const NodeId page = nav_page_node_new({c.context.nav}, {title, member, 0}, c.context.layout);
  if (replaces_top(mode)) {
    std::shared_ptr<const PendingAction> on_back = c.page_action;
    if (dismiss_on_back)
      on_back = std::make_shared<const PendingAction>([gate = c.gate](std::uint8_t) {
        const SharedGate g = gate_of(*gate);
        if (g) g->answer(0);
        return g != nullptr;
      });
    c.context.pending->push_back(
        on_back ? on_back : std::make_shared<const PendingAction>([](std::uint8_t) { return false; }));
    *c.header_named = true;
    send_nav(c.context.nav, {Update::ShowPage{title, member}});
    shell::after_backend_call();
  }

  const orv_reactive::Scope child = orv_reactive::with_scope(c.scope, [] { return orv_reactive::Scope::new_child(); });
  try {
    build_page_content(c, key, mode, child, page, std::move(title_source), title);
  } catch (...) {
    // A page whose content faults leaves nothing behind: no half-built
    // page, no back action of its own, so the next opening starts clean.
    discard_page(c, {key, child, page, replaces_top(mode)}, replaces_top(mode));
    // A split or stack then shows no page: no row stays highlighted for the
    // one it replaced, which could not be picked again.
    if (replaces_top(mode)) select(c, std::nullopt);
    throw;
  }
  c.stack.push_back({key, child, page, replaces_top(mode)});
  if (!replaces_top(mode)) {
    send_nav(c.context.nav, {Update::CurrentPage{c.stack.size() - 1}});
    shell::after_backend_call();
    *c.tab_on_screen = key;
    // Read again: a change made while the tab was built and not yet on
    // screen was not sent by the title's effect.
    name_shown_tab(c, page_title(c, key, *position));
  }
  shell::tree_layout_now();
  c.current_path = key;
  select(c, position);
}

}  // namespace

void nav_open_path(NavController& c, const RouteKey& key) { open_path(c, key, true); }

bool nav_go_back(NavController& c, std::uint8_t byte, BackFrom from) {
  const PendingList& pending = *c.context.pending;
  // On a gated route with at most one page, none included (tabs keep no
  // back actions), back is the gate's dismissal, which goes back only when
  // the gate stood in the way.
  if (byte == 0 && c.context.layout->gated && pending.size() <= 1 && c.gate) {
    if (const SharedGate gate = gate_of(*c.gate)) {
      const bool blocked = gate->blocks();
      if (blocked || from == BackFrom::Element) gate->answer(0);
      return blocked;
    }
  }
  if (pending.empty()) return false;
  const std::shared_ptr<const PendingAction> action = pending.back();
  return (*action)(byte);
}

void nav_gate_follow(NavController& c, bool open) {
  if (!c.held || !c.current_path) return;
  const RouteKey held = *c.current_path;
  const std::optional<RouteKey> before = std::exchange(c.held_from, std::nullopt);
  release_hold(c);
  c.current_path.reset();
  if (open) return open_path(c, held, false);
  // Back to what was shown: through the path, so the application agrees.
  const RouteKey back = before.value_or(RouteKey());
  if (c.set_route && c.current_key && c.current_key() != back) c.set_route(back);
  open_path(c, back, true);
}

}  // namespace orv_pieces::nav
