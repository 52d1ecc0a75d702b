#pragma once
// Toolbar items as the shell keeps them, and the in-place updates pieces send
// to one item by its identifier.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace orv_spec {

struct ToolbarButton {};
struct ToolbarToggle {
  bool checked = false;
};
struct ToolbarMenu {
  std::vector<std::string> entries;
  std::uint64_t selected = 0;
};
struct ToolbarSearch {
  std::string text;
  std::vector<std::string> suggestions;
  std::string second_text;
};

struct ToolbarItem {
  std::string id;
  std::string label;
  std::optional<std::string> icon;
  bool enabled = true;
  std::variant<ToolbarButton, ToolbarToggle, ToolbarMenu, ToolbarSearch> kind;
};

struct ToolbarFocus {};
struct ToolbarSearchText { std::string text; };
struct ToolbarChecked { bool checked = false; };
struct ToolbarSelection { std::uint64_t index = 0; };
struct ToolbarEnabled { bool enabled = false; };
struct ToolbarSuggestions { std::vector<std::string> suggestions; };
struct ToolbarLabel { std::string label; std::optional<std::string> icon; };
struct ToolbarSearchSecondText { std::string text; };

struct ToolbarItemUpdate {
  std::string id;
  // Variant order is the update's index 0 to 7.
  std::variant<ToolbarFocus, ToolbarSearchText, ToolbarChecked, ToolbarSelection, ToolbarEnabled,
               ToolbarSuggestions, ToolbarLabel, ToolbarSearchSecondText>
      change;

  // Applies to the first item with this identifier when the change fits its
  // kind; true when something was applied (focus: when the item is a search).
  bool apply(std::vector<ToolbarItem>& items) const;
};

}  // namespace orv_spec
