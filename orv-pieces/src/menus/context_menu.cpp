#include "orv/pieces/menus/context_menu.hpp"

#include <cmath>
#include <memory>
#include <string>

#include "orv/core/element_id/keyed.hpp"
#include "orv/core/layout/layout_cx.hpp"
#include "orv/core/menu/menu_registry.hpp"
#include "orv/pieces/containers/rebuilt_content.hpp"
#include "orv/pieces/containers/show.hpp"
#include "orv/pieces/element_ids.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/leaves/divider.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/nav/cover.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/reactive/scope.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces::menus {

namespace layout = orv_core::layout;
namespace element_id = orv_core::element_id;
using orv_reactive::Signal;

namespace {

constexpr double kPanelWidth = 220;
constexpr const char* kEnSpace = "\u2002";

// A row's label padded 5 above and below and indent + 12 at the sides.
PieceBuilder<leaves::LabelPiece> panel_row(std::string text, double indent) {
  const double side = indent + 12;
  return dress(leaves::LabelPiece(sources::TextSource(std::string_view(text))))
      .padding(decorators::InsetsSource(orv_core::EdgeInsets{5, side, 5, side}))
      .size(kPanelWidth, std::nullopt);
}

std::string check_column(const std::optional<bool>& checked) {
  if (!checked) return "";
  return *checked ? std::string("\u2713") + kEnSpace : std::string(kEnSpace) + kEnSpace;
}

// A light and dark pair rather than the colour of the moment: the panel's
// rows follow a theme switch while the menu shows, and so must the panel.
orv_spec::ColorRef panel_colour() {
  return orv_spec::LightDark{orv_spec::Rgba{0.97, 0.97, 0.97, 1.0}, orv_spec::Rgba{0.22, 0.22, 0.24, 1.0}};
}

// Fills whatever it is given; taps on it close the menu.
struct Backdrop {
  NodeId build(BuildCtx ctx) && { return build_layout_node(ctx, layout::first_child_layout()); }
};

// The content, with a handler on the node it builds.
struct Handled {
  AnyPiece content;
  std::function<void(const NativeEvent&)> handler;
  NodeId build(BuildCtx ctx) && {
    const NodeId node = std::move(content).build(ctx);
    bind_node_handler(node, std::move(handler));
    return node;
  }
};

struct PanelPlace {
  AnyPiece backdrop;
  AnyPiece panel;
  Point point;
  NodeId build(BuildCtx ctx) && {
    const NodeId node = build_layout_node(ctx, std::make_shared<MenuPanelPlaceLayout>(point));
    std::move(backdrop).build({node});
    std::move(panel).build({node});
    return node;
  }
};

}  // namespace

void menu_panel_rows(const MenuItems& items, double indent, std::uint64_t& counter, const PanelAction& on_action,
                     containers::Children& out) {
  for (const MenuItem& item : items) {
    if (const auto* submenu = item.as_submenu()) {
      out.push_back(panel_row(submenu->title, indent).opacity(0.55));
      menu_panel_rows(submenu->children, indent + 12, counter, on_action, out);
      continue;
    }
    const auto* command = item.as_command();
    if (!command) {
      out.push_back(dress(leaves::DividerPiece{}).padding(4.0));
      continue;
    }
    const std::uint64_t number = counter++;
    auto row = panel_row(check_column(command->checked) + command->title, indent);
    if (command->id) row = std::move(row).id(*command->id);
    else {
      const auto keyed = element_id::element_id_indexed(piece_declaration("orv_menu_item"), number);
      row = std::move(row).id({keyed.text, keyed.declaration});
    }
    if (command->enabled && command->action != 0)
      out.push_back(std::move(row).on_tap([on_action, action = command->action] { on_action(action); }));
    else
      out.push_back(std::move(row).opacity(0.45));
  }
}

// Where this is compiled together with its neighbours, g++ 12 inlines the
// move of the backdrop's fill source far enough to take a variant
// alternative it never reads for uninitialised.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
AnyPiece menu_panel(const MenuItems& items, Point point, PanelAction on_action, std::function<void()> on_backdrop) {
  containers::Children rows;
  std::uint64_t counter = 0;
  menu_panel_rows(items, 0, counter, on_action, rows);
  decorators::ContainerStyle style;
  style.fill = orv_spec::Paint(panel_colour());
  AnyPiece panel = dress(containers::StackPiece{std::move(rows), 0, 0}).padding(5.0).background(style, false);
  // A clear container, so taps have a native view to land on.
  AnyPiece backdrop = dress(Backdrop{})
                          .fill(std::optional(orv_spec::Paint(orv_spec::Rgba{0, 0, 0, 0})))
                          .on_tap(std::move(on_backdrop));
  return PanelPlace{std::move(backdrop), std::move(panel), point};
}
#pragma GCC diagnostic pop

layout::Size MenuPanelPlaceLayout::measure(layout::LayoutCx&, std::span<const NodeId>,
                                           layout::Proposal proposal) const {
  return {proposal.width.value_or(0), proposal.height.value_or(0)};
}

void MenuPanelPlaceLayout::place(layout::LayoutCx& cx, std::span<const NodeId> children, layout::Rect bounds) const {
  if (children.empty()) return;
  const double w_all = bounds.width;
  const double h_all = bounds.height;
  cx.measure_child(children[0], {w_all, h_all});
  cx.place_child(children[0], {0, 0, w_all, h_all});
  if (children.size() < 2) return;
  const layout::Size panel = cx.measure_child(children[1], {kPanelWidth, std::nullopt});
  double x = point_.x;
  double y = point_.y;
  if (w_all > 1 && h_all > 1) {
    // fmin keeps the point when the difference is NaN.
    x = std::fmax(std::fmin(x, w_all - panel.width), 0.0);
    y = std::fmax(std::fmin(y, h_all - panel.height), 0.0);
  }
  cx.place_child(children[1], {x, y, panel.width, panel.height});
}

NodeId ContextMenuPresenter::build(BuildCtx ctx) && {
  struct MenuState {
    MenuItems items;
    Point point;
    orv_reactive::Scope owner = orv_reactive::Scope::current();
    std::optional<orv_reactive::Scope> actions;  // of the menu shown last
  };
  auto state = std::make_shared<MenuState>();
  const auto shown = Signal<bool>::create(false);
  const auto presented = nav::Presented::create(std::nullopt);
  const auto close = [presented] { presented.set(std::nullopt); };
  // Counts the requests: one made while the menu shows finds the cover
  // presented already, so the panel itself is built again for it.
  const auto requests = Signal<std::uint64_t>::create(0);

  AnyPiece cover = nav::cover_piece_for(presented, [state, close, requests](const std::string&) -> AnyPiece {
    return containers::RebuiltContent<std::uint64_t>{
        [requests]() -> std::optional<std::uint64_t> { return requests.get(); },
        [state, close](const std::uint64_t&) {
          return menu_panel(
              state->items, state->point,
              [close](std::uint64_t action) {
                close();
                orv_core::menu::dispatch_menu_action(action);
              },
              close);
        }};
  });
  auto cover_slot = std::make_shared<std::optional<AnyPiece>>(std::move(cover));
  // The cover is built once, on the first request, and stays for later ones.
  AnyPiece with_cover = containers::ShowPiece::when([shown] { return shown.get(); }, [cover_slot]() -> AnyPiece {
    if (!*cover_slot) return AnyPiece();
    AnyPiece built = std::move(**cover_slot);
    cover_slot->reset();
    return built;
  });

  Handled wrapped{std::move(content), [state, shown, presented, requests, menu = menu](const NativeEvent& event) {
    if (event.kind != event_kind::context_menu_requested || !menu) return;
    const auto* request = event.payload_as<orv_core::tree::ContextMenuRequest>();
    if (!request) return;
    std::optional<std::vector<MenuEntry>> entries = menu(request->position);
    if (!entries) return;
    // The actions of the menu shown before go with it.
    if (state->actions) state->actions->dispose();
    state->actions = orv_reactive::Scope::new_child_of(state->owner);
    state->items = orv_reactive::with_scope(*state->actions, [&] { return menu_items_for_context(*entries); });
    state->point = request->position;
    requests.set(requests.get_untracked() + 1);
    shown.set(true);
    presented.set(std::string("menu"));
  }};
  return containers::OverlayPiece{containers::children(std::move(wrapped), std::move(with_cover))}.build(ctx);
}

}  // namespace orv_pieces::menus
