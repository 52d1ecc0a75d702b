#pragma once
// Toolbar content as pieces declare it: buttons, toggles, pickers and menus,
// each with an id, a label, an optional icon, an enabled flag and an action.
// Installing a declaration turns it into the shell's toolbar items for the
// declaring piece, registers the actions native events reach, keeps the
// items in step with the application's signals and removes them again when
// the declaring scope ends.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "orv/core/toolbar/toolbar_item.hpp"
#include "orv/core/toolbar/toolbar_model.hpp"
#include "orv/pieces/menus/menu_entries.hpp"
#include "orv/pieces/sources/source.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces::toolbar {

using orv_core::toolbar::ToolbarItem;
using orv_core::toolbar::ToolbarItems;
using orv_core::tree::NodeId;

struct ToolbarEntry {
  enum class Kind : std::uint8_t { Button = 0, Picker = 1, BoundToggle = 2, Toggle = 3, Menu = 4, Label = 5, Separator = 6 };

  std::string id;
  std::optional<sources::TextSource> label;  // absent: an empty label
  std::optional<sources::TextSource> icon_name;
  orv_core::toolbar::ToolbarIcon symbol;  // used when there is no icon name
  Kind kind = Kind::Button;
  sources::FlagSource enabled{1};
  std::function<void()> action;  // a button's, or a menu's primary part

  // Picker: the choices and the selected index.
  std::vector<sources::TextSource> choices;
  std::optional<orv_reactive::Signal<std::uint64_t>> selection;
  std::function<void(std::uint64_t)> on_pick;
  // BoundToggle: the bound flag. Toggle: the state, usually read from a
  // signal, and what a native toggle asks for.
  std::optional<orv_reactive::Signal<bool>> bound;
  std::function<bool()> state;
  std::function<void(bool)> on_toggle;
  // Menu: its entries.
  std::vector<menus::MenuEntry> menu;

  // Carried unchanged into the item.
  orv_core::toolbar::ToolbarDisplay display = orv_core::toolbar::ToolbarDisplay::Default;
  bool piece_flag = false;
  orv_core::toolbar::ToolbarPlacement placement = orv_core::toolbar::ToolbarPlacement::Automatic;
};

ToolbarEntry toolbar_item_new(std::string id, sources::TextSource label);

// Converts the entries for `owner`, registering their actions and creating
// the effects that keep the owner's items current.
ToolbarItems toolbar_entries_to_items(const std::vector<ToolbarEntry>& entries,
                                      orv_core::toolbar::ToolbarTarget owner);

// A fixed list, or a builder run in a scope of its own.
using ToolbarDeclaration = std::variant<std::vector<ToolbarEntry>, std::function<std::vector<ToolbarEntry>()>>;

// Installs the items for `owner` inside the current toolbar scope; they go
// when the current scope ends. Answers the registration key.
std::uint64_t toolbar_install(NodeId owner, ToolbarDeclaration declaration);

// The item that shows and hides a navigation's sidebar.
ToolbarEntry sidebar_toggle_item(std::function<void()> toggle);
inline constexpr const char* kSidebarToggleId = "orv::sidebar_toggle";

}  // namespace orv_pieces::toolbar
