#pragma once
// The navigation piece: an application's destinations in a sidebar, as tabs
// or as one stack of pages, a page stack for the current route, the window's
// size classes followed, the route saved and restored, and a router in the
// route table so deep links and opened URLs reach it.
//
// The piece is generic over the application's route type, which it needs to
// format as path text, parse back, compare, and default-construct as the root
// route shown for an empty path. Inside, routes are known by their path text.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orv/core/tree/builtin_props.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/nav/destinations.hpp"
#include "orv/pieces/nav/nav_gate.hpp"
#include "orv/pieces/nav/nav_mode.hpp"
#include "orv/pieces/nav/nav_search.hpp"
#include "orv/pieces/piece.hpp"
#include "orv/pieces/toolbar/toolbar_entries.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces::nav {

// The declaration with routes as path texts: what the build works from.
struct NavSpec {
  sources::TextSource title;
  std::vector<NavItem> items;
  // Items on the sidebar page's toolbar; the sidebar toggle comes first.
  std::vector<toolbar::ToolbarEntry> toolbar;
  bool sidebar_toggle = false;
  // The current route's key, read tracked; the default route's for an empty path.
  std::function<RouteKey()> current_key;
  // Makes the route the only one of the path (the empty path for the default).
  std::function<void(const RouteKey&)> set_route;
  // Whether the key parses as a route of the application.
  std::function<bool(const RouteKey&)> parses;
  std::optional<PageBuilder> screen;
  NavStyle style = NavStyle::Adaptive;
  std::optional<std::uint8_t> mode_override;
  double sidebar_width = 300;
  std::optional<NavEditRules> edit_rules;
  // Non-zero: the sidebar is a tree whose section headers expand and collapse.
  std::uint32_t tree_sidebar = 0;
  std::function<void(const std::string& section, bool expanded)> on_section_toggle;
  // Sections listed start collapsed in the tree sidebar; read tracked.
  std::function<std::set<std::string>()> collapsed_sections;
  std::optional<orv_reactive::Signal<bool>> sidebar_visible;
  bool sidebar_visible_default = true;
  std::function<AnyPiece()> sidebar_header;
  std::function<AnyPiece()> sidebar_footer;
  HandlerFn handler;
  std::function<void()> on_select;
  std::function<std::vector<std::pair<RouteKey, std::optional<double>>>()> row_progress;
  std::function<std::vector<RouteKey>()> row_marks;
  std::function<std::optional<RouteKey>(const std::vector<RouteKey>&)> root_route;
  std::optional<GateSignal> gate;
  std::function<bool(const RouteKey&)> gate_applies;
  std::optional<PageBuilder> gate_placeholder;
  std::optional<sources::TextSource> gate_title;
  bool display_flag = false;
  std::optional<std::string> restore_key;
  std::optional<orv_core::tree::NavDocumentTabs> document_tabs;
  std::optional<NavPageSearch> search;
};

// Builds the "orv.nav" element and everything that keeps it current.
NodeId nav_build(NavSpec spec, BuildCtx ctx);

// How the piece reads an application's route type: specialise with
//   static std::string path(const R&);
//   static std::optional<R> parse(std::string_view);
template <class R>
struct NavRouteTraits;

template <class R>
class NavPiece {
 public:
  using Traits = NavRouteTraits<R>;
  using Path = orv_reactive::Signal<std::vector<R>>;

  struct Destination {
    R route;
    NavDestination rest;  // everything but the route; its key is filled in
  };

  NavPiece(sources::TextSource title, Path path) : path_(std::move(path)) { spec_.title = std::move(title); }

  // One destination.
  NavPiece destination(R route, NavDestination d) && {
    d.route = Traits::path(route);
    spec_.items.emplace_back(std::move(d));
    return std::move(*this);
  }
  // Destinations in argument order; each argument is one Destination or a
  // list of them, appended element by element.
  template <class... Items>
  NavPiece destinations(Items&&... items) && {
    (append(std::forward<Items>(items)), ...);
    return std::move(*this);
  }
  // Destinations whose members change: asked again whenever the list is
  // flattened, so what the callable reads is followed.
  NavPiece group(std::function<std::vector<std::pair<R, NavDestination>>()> members) && {
    spec_.items.emplace_back(NavGroup([members = std::move(members)] {
      std::vector<NavDestination> out;
      for (auto& [route, d] : members()) {
        d.route = Traits::path(route);
        out.push_back(std::move(d));
      }
      return out;
    }));
    return std::move(*this);
  }
  NavPiece screen(std::function<AnyPiece(const R&)> build) && {
    spec_.screen = [build = std::move(build)](const RouteKey& key) -> AnyPiece {
      auto route = Traits::parse(key);
      return build(route ? *route : R{});
    };
    return std::move(*this);
  }
  NavPiece style(NavStyle s) && { return set(&NavSpec::style, s); }
  NavPiece mode(NavMode m) && { return set(&NavSpec::mode_override, std::optional(std::uint8_t(m))); }
  NavPiece sidebar_width(double w) && { return set(&NavSpec::sidebar_width, w); }
  NavPiece edit_rules(NavEditRules rules) && { return set(&NavSpec::edit_rules, std::optional(std::move(rules))); }
  NavPiece sidebar_visible(orv_reactive::Signal<bool> shown) && {
    return set(&NavSpec::sidebar_visible, std::optional(std::move(shown)));
  }
  NavPiece on_select(std::function<void()> f) && { return set(&NavSpec::on_select, std::move(f)); }
  NavPiece handler(HandlerFn f) && { return set(&NavSpec::handler, std::move(f)); }
  NavPiece display_flag(bool on) && { return set(&NavSpec::display_flag, on); }
  NavPiece restore_key(std::string key) && { return set(&NavSpec::restore_key, std::optional(std::move(key))); }
  NavPiece root_route(std::function<std::optional<R>(const std::vector<R>&)> choose) && {
    spec_.root_route = [choose = std::move(choose)](const std::vector<RouteKey>& keys) -> std::optional<RouteKey> {
      std::vector<R> routes;
      for (const RouteKey& key : keys)
        if (auto route = Traits::parse(key)) routes.push_back(*route);
      auto chosen = choose(routes);
      return chosen ? std::optional(Traits::path(*chosen)) : std::nullopt;
    };
    return std::move(*this);
  }
  NavPiece gate(GateSignal g, std::function<bool(const R&)> applies = nullptr) && {
    spec_.gate = std::move(g);
    if (applies)
      spec_.gate_applies = [applies = std::move(applies)](const RouteKey& key) {
        auto route = Traits::parse(key);
        return route && applies(*route);
      };
    return std::move(*this);
  }
  // What the pane beside the content shows while a gated route is held.
  NavPiece gate_placeholder(std::function<AnyPiece(const R&)> build) && {
    spec_.gate_placeholder = [build = std::move(build)](const RouteKey& key) -> AnyPiece {
      auto route = Traits::parse(key);
      return build(route ? *route : R{});
    };
    return std::move(*this);
  }
  NavPiece toolbar(std::vector<toolbar::ToolbarEntry> items) && { return set(&NavSpec::toolbar, std::move(items)); }
  NavPiece sidebar_toggle(bool on = true) && { return set(&NavSpec::sidebar_toggle, on); }
  NavPiece tree_sidebar(bool on = true) && { return set(&NavSpec::tree_sidebar, std::uint32_t(on)); }
  NavPiece on_section_toggle(std::function<void(const std::string&, bool)> f) && {
    return set(&NavSpec::on_section_toggle, std::move(f));
  }
  NavPiece collapsed_sections(std::function<std::set<std::string>()> f) && {
    return set(&NavSpec::collapsed_sections, std::move(f));
  }
  NavPiece sidebar_header(std::function<AnyPiece()> build) && { return set(&NavSpec::sidebar_header, std::move(build)); }
  NavPiece sidebar_footer(std::function<AnyPiece()> build) && { return set(&NavSpec::sidebar_footer, std::move(build)); }
  NavPiece document_tabs(orv_core::tree::NavDocumentTabs tabs) && {
    return set(&NavSpec::document_tabs, std::optional(std::move(tabs)));
  }
  // Progress marks of sidebar rows: a fraction from 0 to 1, or none for an
  // indeterminate mark.
  NavPiece row_progress(std::function<std::vector<std::pair<R, std::optional<double>>>()> marks) && {
    spec_.row_progress = [marks = std::move(marks)] {
      std::vector<std::pair<RouteKey, std::optional<double>>> out;
      for (auto& [route, fraction] : marks()) out.emplace_back(Traits::path(route), fraction);
      return out;
    };
    return std::move(*this);
  }
  NavPiece row_marks(std::function<std::vector<R>()> marks) && {
    spec_.row_marks = [marks = std::move(marks)] {
      std::vector<RouteKey> out;
      for (const R& route : marks()) out.push_back(Traits::path(route));
      return out;
    };
    return std::move(*this);
  }
  NavPiece search(NavPageSearch s) && { return set(&NavSpec::search, std::optional(std::move(s))); }
  NavPiece gate_title(sources::TextSource title) && { return set(&NavSpec::gate_title, std::optional(std::move(title))); }

  NodeId build(BuildCtx ctx) && {
    const RouteKey default_key = Traits::path(R{});
    spec_.current_key = [path = path_, default_key] {
      const std::vector<R> routes = path.get();
      return routes.empty() ? default_key : Traits::path(routes.back());
    };
    spec_.set_route = [path = path_, default_key](const RouteKey& key) {
      if (key == default_key) return path.set({});
      if (auto route = Traits::parse(key)) path.set({*route});
    };
    spec_.parses = [](const RouteKey& key) { return Traits::parse(key).has_value(); };
    return nav_build(std::move(spec_), ctx);
  }

 private:
  template <class Field, class Value>
  NavPiece set(Field NavSpec::*field, Value value) {
    spec_.*field = std::move(value);
    return std::move(*this);
  }

  void append(Destination d) {
    d.rest.route = Traits::path(d.route);
    spec_.items.emplace_back(std::move(d.rest));
  }
  void append(std::vector<Destination> list) {
    for (Destination& d : list) append(std::move(d));
  }

  NavSpec spec_;
  Path path_;
};

}  // namespace orv_pieces::nav
