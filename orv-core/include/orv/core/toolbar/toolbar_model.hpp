#pragma once
// The toolbar model of the UI thread. Pieces never talk to a native toolbar:
// they register item lists here, update single items and attach actions; the
// model decides which window each list belongs to, gives every shown item a
// stable native id per window, remembers what each window's bar was built
// from and what was last sent, and routes native toolbar events back to the
// items and their actions. The synchronisation (toolbar_sync.hpp) turns the
// registrations into each window's bar.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orv/core/toolbar/toolbar_item.hpp"
#include "orv/core/tree/node_id.hpp"

namespace orv_core::toolbar {

using tree::NodeId;

// Whether a registration's (or a scope's) content is currently shown.
using Showing = std::shared_ptr<const std::function<bool()>>;
// The action of a stateful item: called with the native event.
using ToolbarAction = std::shared_ptr<const std::function<void(const ToolbarEvent&)>>;

// The owner key a piece registers and updates items under.
struct ToolbarTarget {
  enum class Tag : std::uint8_t { Window = 0, Owner = 1 };
  Tag tag = Tag::Owner;
  NodeId node;
  bool operator==(const ToolbarTarget&) const = default;
};

// A context value that redirects the registrations made under it to the
// window it currently names (a piece hosted in another window).
struct ToolbarHost {
  NodeId window;
};

// The window whose content is being built, else the tree's main window.
NodeId current_window();
// Set around a window's content build by the presentation code.
void set_current_window(std::optional<NodeId> window);

// The nodes that show a search field inline, for windows whose toolbar
// cannot hold one: one entry per node, the newest of a window answering.
// Removing a node's entry leaves the other nodes of its window in place.
void register_inline_search(NodeId window, NodeId owner);
void unregister_inline_search(NodeId owner);
std::optional<NodeId> inline_search_owner(NodeId window);

std::uint64_t register_toolbar_action(std::function<void(const ToolbarEvent&)> action);

std::uint64_t toolbar_register(ToolbarTarget owner, ToolbarItems items, Showing showing = nullptr);
void toolbar_set_items(std::uint64_t registration, ToolbarItems items);
// Replaces the label and tooltip of the registration's first items.
void toolbar_relabel(std::uint64_t registration,
                     std::vector<std::pair<std::string, std::optional<std::string>>> labels);
// Gives the registration's first items, in order, their labels and, where
// one is given, their named icons. The icon is part of an item's identity,
// so an item whose icon changed is inserted anew on the native bar.
void toolbar_set_labels(std::uint64_t registration,
                        std::vector<std::pair<std::string, std::optional<std::string>>> labels);
void toolbar_unregister(std::uint64_t registration);
// Applies one update to the owner's registrations, the window's bar and the
// native toolbar.
void toolbar_set_item(ToolbarTarget owner, const ToolbarItemUpdate& update);

// Runs the synchronisation now, or once at the end of the current reactive
// turn; a request while one is pending adds nothing.
void schedule_toolbar_sync();

// A native toolbar event (backend event kind 45) for the item with `native_id`.
void toolbar_event(std::uint64_t native_id, const ToolbarEvent& event);
// Automation's way to operate an item: text is also pushed to the native field.
void toolbar_script_event(std::uint64_t native_id, const ToolbarEvent& event);
// Copies of the items of every bar, bar by bar.
ToolbarItems toolbar_all_items();
// Drops all toolbar state of a closing window; schedules nothing.
void toolbar_forget_window(NodeId window);
// Closes an open toolbar drop-down of the node's window; true when one was open.
bool toolbar_dismiss(NodeId node);

// The stable native id of (window, item id), taken from the shared action
// id counter on first use.
std::uint64_t toolbar_native_id(NodeId window, std::string_view item_id);
// The action id mapped to a shown item's native id, or the id itself.
std::uint64_t toolbar_action_for_native(std::uint64_t native_id);

// Keeps the first item of each id, in order; each dropped repeat is warned about.
ToolbarItems toolbar_drop_repeated_ids(ToolbarItems items);
// Removes the window's registrations, appending copies of their items.
void toolbar_take_node_items(NodeId window, ToolbarItems& out);
// Forgets the window's native ids and their mapped actions.
void toolbar_forget_node_actions(NodeId window);

}  // namespace orv_core::toolbar
