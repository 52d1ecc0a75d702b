#pragma once
// A page a navigation pushes for a destination, carrying its route, titles,
// toolbar items and the navigation's gate. Built inside its navigation it
// wires itself into it (title, gate page); built where no navigation hosts
// it, it makes an "orv.nav" element of its own in stack mode and a router
// for itself. Either way the toolbar items its content registers show only
// while the gate is not current.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orv/core/toolbar/toolbar_model.hpp"
#include "orv/pieces/nav/destinations.hpp"
#include "orv/pieces/nav/nav_context.hpp"
#include "orv/pieces/nav/nav_gate.hpp"
#include "orv/pieces/piece.hpp"
#include "orv/pieces/toolbar/toolbar_entries.hpp"

namespace orv_pieces::nav {

struct NavStackPage {
  RouteKey route;
  std::string title;  // used when no other title applies
  // Installed on the page of a standalone stack; a hosted page's content
  // declares its own.
  std::vector<toolbar::ToolbarEntry> toolbar;
  std::optional<sources::TextSource> page_title;
  std::optional<sources::TextSource> gate_title;  // while the gate is current
  std::optional<GateSignal> gate;
  std::function<AnyPiece()> content;
  std::shared_ptr<NavShared> shared;
  // Pushed on the pending list while the gate page shows.
  std::shared_ptr<const PendingAction> placeholder;
  std::optional<NavContext> context;  // none: no navigation hosts the page

  NodeId build(BuildCtx ctx) &&;
};

// The condition a stack page puts on the toolbar scope of its content: true
// while the gate (read tracked) is absent or not current, and only while
// `enclosing`, the surrounding scope's condition, answers true. The toolbar
// reads it in an effect, so a change of the gate synchronises the bar.
orv_core::toolbar::Showing page_toolbar_trigger(std::optional<GateSignal> gate,
                                                orv_core::toolbar::Showing enclosing);

// Run by a stack page after its content is built: the gate page that follows
// the gate, the title that follows the gate and the sources, a router of its
// own when no navigation encloses it, and the clean-up.
// `suppressed` counts gate pages the native side already closed itself.
void nav_page_register(const NavStackPage& page, const NavContext& context,
                       std::shared_ptr<std::uint64_t> suppressed = std::make_shared<std::uint64_t>(0));

}  // namespace orv_pieces::nav
