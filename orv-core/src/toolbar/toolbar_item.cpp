/*
 * Holds the plain-data side of toolbar items: ranking and naming them, changing one in a list, and
 * blanking what may change in place. A control's event becomes an update through update_for_event,
 * and `apply` writes that update into a list. It finds the item by id, so the same update can be
 * applied to several lists in turn.
 */
#include "orv/core/toolbar/toolbar_item.hpp"

#include <algorithm>

namespace orv_core::toolbar {
namespace {

// Joins several lambdas into one visitor: the alternative's type picks the branch, and an
// alternative without one fails to compile.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

}  // namespace

int placement_rank(ToolbarPlacement placement) {
  switch (placement) {
    case ToolbarPlacement::ContentStart: return 0;
    case ToolbarPlacement::Content: return 1;
    case ToolbarPlacement::Automatic: return 2;
    case ToolbarPlacement::Primary: return 3;
    case ToolbarPlacement::Secondary:
    case ToolbarPlacement::SecondaryExtra: return 4;
  }
  return 2;
}

const char* placement_area(ToolbarPlacement placement) {
  switch (placement) {
    case ToolbarPlacement::ContentStart:
    case ToolbarPlacement::Content: return "content";
    case ToolbarPlacement::Primary: return "primary";
    case ToolbarPlacement::Secondary:
    case ToolbarPlacement::SecondaryExtra: return "secondary";
    case ToolbarPlacement::Automatic: break;
  }
  return "automatic";
}

// The letter is picked by the alternative's position in the variant, so the table must follow the
// variant's order: index 2 gives 'M'.
char kind_letter(const ToolbarItemKind& kind) {
  static constexpr char letters[] = {'B', 'T', 'M', 'F', 'G', 'L', '-'};
  return letters[kind.index()];
}

// True only if an item with this id exists and its kind takes the change; a SetText for a toggle
// changes nothing and gives false. A FocusUpdate stores nothing and just tells whether the item is
// a search field.
bool ToolbarItemUpdate::apply(ToolbarItems& items) const {
  auto item = std::ranges::find(items, id, &ToolbarItem::id);
  if (item == items.end()) return false;
  auto* search = std::get_if<SearchFieldKind>(&item->kind);
  return std::visit(
      Overloaded{
          [&](const FocusUpdate&) { return search != nullptr; },
          [&](const SetText& u) { return search && (search->text = u.text, true); },
          [&](const SetSuggestions& u) {
            return search && (search->suggestions = u.suggestions, true);
          },
          [&](const SetPlaceholder& u) {
            return search && (search->placeholder = u.placeholder, true);
          },
          [&](const SetChecked& u) {
            auto* toggle = std::get_if<ToggleKind>(&item->kind);
            return toggle && (toggle->checked = u.checked, true);
          },
          [&](const SetSelected& u) {
            auto* segmented = std::get_if<SegmentedKind>(&item->kind);
            // With 3 options, index 3 is refused, so no index past the list is stored.
            if (segmented == nullptr || u.index >= segmented->options.size()) return false;
            segmented->selected = u.index;
            return true;
          },
          [&](const SetLabel& u) {
            item->label = u.label;
            item->tooltip = u.tooltip;
            return true;
          },
          [&](const SetEnabled& u) {
            item->enabled = u.enabled;
            return true;
          },
      },
      change);
}

// The visit runs a single branch, so `id` is moved from at most once.
std::optional<ToolbarItemUpdate> update_for_event(std::string id, const ToolbarEvent& event) {
  return std::visit(
      Overloaded{
          [&](const TextChanged& e) -> std::optional<ToolbarItemUpdate> {
            return ToolbarItemUpdate{std::move(id), SetText{e.text}};
          },
          [&](const Toggled& e) -> std::optional<ToolbarItemUpdate> {
            return ToolbarItemUpdate{std::move(id), SetChecked{e.on}};
          },
          [&](const Selected& e) -> std::optional<ToolbarItemUpdate> {
            return ToolbarItemUpdate{std::move(id), SetSelected{e.index}};
          },
          [](const Submitted&) -> std::optional<ToolbarItemUpdate> { return std::nullopt; },
      },
      event);
}

// Two items with equal results differ at most in label, tooltip, enabled or checked state, search
// field contents or selection; a changed option list or menu still shows.
ToolbarItem identity_of(ToolbarItem item) {
  item.label.clear();
  item.tooltip.reset();
  item.enabled = true;
  if (auto* toggle = std::get_if<ToggleKind>(&item.kind)) toggle->checked = false;
  if (auto* search = std::get_if<SearchFieldKind>(&item.kind)) *search = {};
  if (auto* segmented = std::get_if<SegmentedKind>(&item.kind)) segmented->selected = 0;
  return item;
}

}  // namespace orv_core::toolbar
