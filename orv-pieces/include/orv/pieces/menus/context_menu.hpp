#pragma once
// The composed context menu: where no native context menu serves, a menu
// asked for at a point is shown as a panel of rows inside a cover, placed at
// that point and kept inside the window.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "orv/core/layout/node_layout.hpp"
#include "orv/core/menu/menu_item.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/pieces/containers/stacks.hpp"
#include "orv/pieces/menus/menu_entries.hpp"
#include "orv/pieces/piece.hpp"

namespace orv_pieces::menus {

using Point = orv_geometry::Point;

// Called with the action id of a tapped row.
using PanelAction = std::function<void(std::uint64_t action)>;

// One row piece per item, submenus' children indented below their heading.
// `counter` numbers the items without ids of one panel, from 0.
void menu_panel_rows(const MenuItems& items, double indent, std::uint64_t& counter, const PanelAction& on_action,
                     containers::Children& out);
// The panel at `point` over a backdrop that fills the cover; a tap on the
// backdrop calls `on_backdrop`.
AnyPiece menu_panel(const MenuItems& items, Point point, PanelAction on_action, std::function<void()> on_backdrop);

// The backdrop over the whole node, the panel (220 wide) at the requested
// point, moved inside the node when it would leave it.
class MenuPanelPlaceLayout final : public orv_core::layout::NodeLayout {
 public:
  explicit MenuPanelPlaceLayout(Point point) : point_(point) {}
  orv_core::layout::Size measure(orv_core::layout::LayoutCx& cx, std::span<const NodeId> children,
                                 orv_core::layout::Proposal proposal) const override;
  void place(orv_core::layout::LayoutCx& cx, std::span<const NodeId> children,
             orv_core::layout::Rect bounds) const override;

 private:
  Point point_;
};

// What the menu shows for a request at a point; none: no menu.
using MenuBuilder = std::function<std::optional<std::vector<MenuEntry>>(Point point)>;

// Shows `content`; a context-menu request on it presents the builder's menu
// in a cover. A tapped row runs its action and closes the menu.
struct ContextMenuPresenter {
  AnyPiece content;
  MenuBuilder menu;
  NodeId build(BuildCtx ctx) &&;
};

}  // namespace orv_pieces::menus
