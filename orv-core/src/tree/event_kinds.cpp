/*
 * Turns an event kind byte into its name by using the byte as an index into a fixed table. The
 * position of a name is therefore its number: 0 gives "Click" and 12 gives "Tap".
 */
#include "orv/core/tree/event_kinds.hpp"

namespace orv_core::tree {

std::string_view event_kind_name(std::uint8_t kind) {
  // The Spare entries hold their places, since removing Spare8 would shift each later name down by
  // one. More names than event_kind::count does not compile, while fewer would leave empty names
  // at the end.
  static constexpr std::array<std::string_view, event_kind::count> kNames{
      "Click", "TextChanged", "Submit", "Toggled", "ValueChanged", "ValueCommitted", "Selected",
      "Activated", "Spare8", "Spare9", "SelectionChanged", "FocusChanged", "Tap",
      "LinkActivated", "TextSelectionChanged", "LongPress", "DoubleTap", "Press", "Touches",
      "GestureVelocity", "PointerKindChanged", "ContextMenuRequested", "Drag", "Pinch",
      "Rotate", "Pan", "Hover", "Scrolled", "ScrollPhase", "Zoomed", "ListViewport",
      "ListViewportReset", "Resized", "BackRequested", "NavCollapsed", "Key", "WindowResized",
      "Navigate", "PresentResponse", "ImageDecoded", "ImageExported", "DrawingRendered",
      "AsyncImageResult", "Custom", "MenuCommand", "ToolbarEvent", "ToolbarSearchChanged",
      "ToolbarSelected", "Spare48", "ToolbarSearchSubmitted", "Lifecycle", "CloseRequested",
      "WindowActivated", "WindowStateChanged", "RowMoved", "RowRegrouped", "RowDeleted",
      "MenuToggle", "SwipeAction", "PopoverDismissed", "CoverDismissed", "Spare61",
      "RowExpanded", "TreeMoved", "TreeSelectionChanged"};
  return kind < kNames.size() ? kNames[kind] : std::string_view("Unknown");
}

}  // namespace orv_core::tree
