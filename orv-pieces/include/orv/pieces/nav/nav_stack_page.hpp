#pragma once
// A page a navigation pushes for a destination, carrying its route, titles
// and the navigation's gate. Built inside its navigation it wires itself
// into it (title, gate page); built where no navigation hosts it, it makes
// an "orv.nav" element of its own in stack mode and a router for itself.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "orv/pieces/nav/destinations.hpp"
#include "orv/pieces/nav/nav_context.hpp"
#include "orv/pieces/nav/nav_gate.hpp"
#include "orv/pieces/piece.hpp"

namespace orv_pieces::nav {

struct NavStackPage {
  RouteKey route;
  std::string title;  // used when no other title applies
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

// Run by a stack page after its content is built: the gate page that follows
// the gate, the title that follows the gate and the sources, a router of its
// own when no navigation encloses it, and the clean-up.
// `suppressed` counts gate pages the native side already closed itself.
void nav_page_register(const NavStackPage& page, const NavContext& context,
                       std::shared_ptr<std::uint64_t> suppressed = std::make_shared<std::uint64_t>(0));

}  // namespace orv_pieces::nav
