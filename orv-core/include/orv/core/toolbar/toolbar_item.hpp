#pragma once
// Toolbar items as pieces register them with the toolbar model, the updates
// addressed to one item by id, and what a native toolbar event carries.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "orv/core/menu/menu_item.hpp"

namespace orv_core::toolbar {

struct NoIcon {
  bool operator==(const NoIcon&) const = default;
};
using ToolbarIcon = std::variant<NoIcon, menu::SymbolIcon, menu::NamedIcon>;

struct SegmentOption {
  std::string label;
  ToolbarIcon icon;
  bool operator==(const SegmentOption&) const = default;
};

struct ButtonKind {
  bool operator==(const ButtonKind&) const = default;
};
struct ToggleKind {
  bool checked = false;
  bool operator==(const ToggleKind&) const = default;
};
struct MenuKind {
  menu::MenuItems entries;
  bool operator==(const MenuKind&) const = default;
};
struct SearchFieldKind {
  std::string text;
  std::string placeholder;
  std::vector<std::string> suggestions;
  bool operator==(const SearchFieldKind&) const = default;
};
struct SegmentedKind {
  std::vector<SegmentOption> options;
  std::uint64_t selected = 0;
  bool operator==(const SegmentedKind&) const = default;
};
struct LabelKind {
  bool operator==(const LabelKind&) const = default;
};
struct SeparatorKind {
  bool operator==(const SeparatorKind&) const = default;
};
// The variant index is the kind's code (0 Button … 6 Separator).
using ToolbarItemKind = std::variant<ButtonKind, ToggleKind, MenuKind, SearchFieldKind,
                                     SegmentedKind, LabelKind, SeparatorKind>;

enum class ToolbarDisplay : std::uint8_t { Default = 0, Icon = 1, Title = 2 };
enum class ToolbarPlacement : std::uint8_t {
  Automatic = 0, ContentStart = 1, Content = 2, Primary = 3, Secondary = 4, SecondaryExtra = 5,
};

struct ToolbarItem {
  std::string id;  // unique within a window's bar; updates and events find items by it
  std::string label;
  std::optional<std::string> tooltip;  // the backend shows the label when absent
  ToolbarIcon icon;
  ToolbarItemKind kind;
  // A registered action id; in merged bars and on the wire the item's native id.
  std::uint64_t action = 0;
  bool enabled = true;
  bool declared_enabled = true;  // part of the item's identity, never sent
  ToolbarDisplay display = ToolbarDisplay::Default;
  bool piece_flag = false;  // part of the item's identity, never sent
  ToolbarPlacement placement = ToolbarPlacement::Automatic;
  std::optional<std::string> element_id;  // read by the tree, for automation
  bool operator==(const ToolbarItem&) const = default;
};
using ToolbarItems = std::vector<ToolbarItem>;

// Lower ranks come first in a bar; equal ranks keep their order.
int placement_rank(ToolbarPlacement placement);
// "automatic", "content", "primary" or "secondary".
const char* placement_area(ToolbarPlacement placement);
// The kind letter of the item description: B, T, M, F, G, L or -.
char kind_letter(const ToolbarItemKind& kind);

struct FocusUpdate {};
struct SetText { std::string text; };
struct SetChecked { bool checked = false; };
struct SetSelected { std::uint64_t index = 0; };
struct SetEnabled { bool enabled = false; };
struct SetSuggestions { std::vector<std::string> suggestions; };
struct SetLabel { std::string label; std::optional<std::string> tooltip; };
struct SetPlaceholder { std::string placeholder; };

struct ToolbarItemUpdate {
  std::string id;
  // The variant index is the update's code 0 to 7.
  std::variant<FocusUpdate, SetText, SetChecked, SetSelected, SetEnabled, SetSuggestions, SetLabel,
               SetPlaceholder>
      change;

  // Changes the first item with this id when the change fits its kind; false
  // when no item has the id or the kind does not fit.
  bool apply(ToolbarItems& items) const;
};

struct TextChanged { std::string text; };
struct Submitted { std::string text; };
struct Toggled { bool on = false; };
struct Selected { std::uint64_t index = 0; };
// What a native toolbar event carries besides the item's native id.
using ToolbarEvent = std::variant<TextChanged, Submitted, Toggled, Selected>;

// The payload of a toolbar backend event (kind 45).
struct ToolbarEventPayload {
  std::uint64_t native_id = 0;
  ToolbarEvent event;
};

// The update that keeps the model in step with a native event (none for a
// submission, which changes no item).
std::optional<ToolbarItemUpdate> update_for_event(std::string id, const ToolbarEvent& event);

// The item with its updatable properties set aside: two items stand for the
// same native element exactly when their identities are equal.
ToolbarItem identity_of(ToolbarItem item);

}  // namespace orv_core::toolbar
