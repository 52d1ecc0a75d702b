#include "orv/spec/node_kind.hpp"

#include <array>

namespace orv_spec {
namespace {

// Indexed by kind number.
constexpr std::array<std::string_view, 25> kKindNames = {
    "orv.container", "orv.label",     "orv.button",     "orv.toggle",
    "orv.slider",    "orv.text_field", "orv.text_area", "orv.picker",
    "orv.divider",   "orv.scroll",    "orv.image",      "orv.progress",
    "orv.canvas",    "orv.nav",       "orv.nav_page",   "orv.nav_menu",
    "orv.list",      "orv.list_cell", "orv.tree",       "orv.cover",
    "orv.inspector", "orv.inspector_pane", "orv.split", "orv.split_pane",
    "orv.list_item",
};

constexpr std::size_t kShortestName = 7;   // "orv.nav"
constexpr std::size_t kLongestName = 18;   // "orv.inspector_pane"

// Kinds 1, 2, 5, 6, 7 and 18 carry text; every number from 24 up (the list
// item and all foreign kinds) is treated as text-bearing too.
constexpr std::uint32_t kBaselineKinds = (1u << 1) | (1u << 2) | (1u << 5) | (1u << 6) |
                                         (1u << 7) | (1u << 18);

}  // namespace

std::uint8_t piece_kind_from_name(std::string_view name) {
  if (name.size() < kShortestName || name.size() > kLongestName) return kForeignKind;
  for (std::size_t kind = 0; kind < kKindNames.size(); ++kind)
    if (kKindNames[kind] == name) return static_cast<std::uint8_t>(kind);
  return kForeignKind;
}

bool kind_has_text_baseline(std::string_view name) {
  const std::uint8_t kind = piece_kind_from_name(name);
  return kind >= 24 || (kBaselineKinds >> kind & 1u) != 0;
}

}  // namespace orv_spec
