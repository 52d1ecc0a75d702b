#pragma once
// A navigation's page search: a query with a prompt, optional scopes,
// suggestions and a submit action. Where the window's toolbar can hold a
// search field it becomes the toolbar item "orv::search"; otherwise the
// navigation element shows it inline and hears the query, the scope and the
// suggestions as property updates.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orv/core/tree/builtin_props.hpp"
#include "orv/pieces/piece.hpp"
#include "orv/pieces/sources/binding_signal.hpp"
#include "orv/pieces/sources/source.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces::nav {

enum class SearchPlacement : std::uint8_t { Automatic = 0, Toolbar = 1, Inline = 2 };

using SharedTextBinding = std::shared_ptr<const sources::SignalBinding<std::string>>;
using ScopeSource = std::shared_ptr<const std::function<std::uint64_t()>>;

struct NavPageSearch {
  std::vector<std::string> scopes;
  std::optional<sources::TextSource> prompt;
  orv_reactive::Signal<SharedTextBinding> query;
  std::optional<orv_reactive::Signal<ScopeSource>> scope;
  std::function<std::vector<std::string>(const std::string&)> suggest;
  std::function<void(const std::string&)> on_submit;
  std::uint8_t option_a = 0;
  std::uint8_t option_b = 0;
  SearchPlacement placement = SearchPlacement::Automatic;
};

// Never Automatic. A capability counts unless the backend answers
// "unsupported", and the search field is asked about only when it matters.
SearchPlacement resolve_search_placement(SearchPlacement requested);
// The search as the navigation element is created with it (read untracked).
orv_core::tree::NavSearchProps nav_search_props(const NavPageSearch& search);
// Installs the search for the navigation element `nav`; everything it
// registers goes away with the current scope.
void nav_search_install(const NavPageSearch& search, NodeId nav, const orv_core::tree::NavSearchProps& snapshot);

}  // namespace orv_pieces::nav
