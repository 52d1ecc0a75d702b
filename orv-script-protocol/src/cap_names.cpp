/*
 * Holds the display name of each capability in one table whose position is the capability's
 * number, and answers two kinds of query from it: one name by index, or the whole list. Both read
 * the same constant array, so a name looked up singly and the entry at that position in the list
 * cannot differ. The array takes its length from `kCapCount` in the header, so a new name and a
 * higher count have to be added together: one name too many does not compile, and one too few
 * trips the assertion below the table.
 */
#include <array>

#include "orv/script_protocol/records.hpp"

namespace orv_script_protocol {
namespace {

// Fixed by index: reports and skip reasons of every backend use these names.
constexpr std::array<std::string_view, kCapCount> kCapNames{
    "SearchField",        "ComboBox",          "Stepper",           "DateTimePicker",
    "ColorPicker",        "PullRefresh",       "Pager",             "PullRefreshGesture",
    "DragDrop",           "DragExternalImport", "DragExternalExport", "DragMultipleItems",
    "DragFileReferences", "DragDeferredReceipt", "DragFilePromises", "DragExternalMove",
    "ListRecycling",      "UndoBridge",        "EditBridge",        "ListReorder",
    "NavReorder",         "ListDelete",        "ListSwipeActions",  "ListEditing",
    "ListItem",           "Tree",              "TreeMove",          "TreeSections",
    "BaselineAlignment",  "TextRuns",          "TextLinks",         "Lottie",
    "NativeSymbols",      "Snapshot",          "NavSplit",          "NavTabs",
    "NavTabsAdaptive",    "NavRepresent",      "NavContentList",    "NavHeader",
    "Appearance",         "AppMenu",           "Dialogs",           "FileDialogs",
    "FolderDialog",       "Animation",         "Cover",             "CoverSheet",
    "StatusBarHidden",    "TextEditable",      "TextSelectable",    "LabelSelection",
    "TextSpellCheck",     "MultiWindow",       "AppBadgeCount",     "AppBadgeText",
    "AppBadgeDot",        "Toolbar",           "ToolbarSearch",     "Inspector",
    "Split",              "Cursor",            "FontList",          "ReduceMotion",
    "Announce",           "ImageDecode",       "ImageEncode",       "ImageProperties",
    "CanvasBitmap",       "CanvasPdf",         "WindowStates",      "WindowFullscreen",
    "ContentProtection",  "WindowTabbing",     "DockMenu",          "WindowGeometry",
    "WindowPosition",     "WindowLevel",       "WindowAppearance",  "RequestAttention",
    "FramelessWindow",    "OverlayTitleBar",   "TransparentWindow", "WindowMaterial",
    "DragRegion",         "StatusItem",        "AppProgress",       "DockVisibility",
    "Monitors",           "DynamicShortcuts",  "ListSections",      "ShareActions",
    "ScrollOffset",       "ScrollPhases",      "ScrollSnap",        "ScrollZoom",
    "ScrollKeyboardDismiss", "PagerProgress",  "ListViewport",      "ListReaderScroll",
    "DisclosureGroup",    "ListScrollAlign",   "Focusable",         "KeyPhases",
    "HitSlop",            "NavDrawer",         "FormTrailing",      "FieldLabel",
    "NavLargeTitle",
};
// A short list would leave empty names at the end.
static_assert(!kCapNames.back().empty());

}  // namespace

// The table is laid out four names to a row, so an index is four times the row plus the column,
// both from zero: "Snapshot" in row 8, column 1 is 33. The last name, "NavLargeTitle", is 108.
std::optional<std::string_view> cap_display_name(std::uint8_t cap) {
  // A byte can hold 109 to 255, which have no name. They must be turned away here because the
  // array's `operator[]` does not check its range.
  if (cap >= kCapNames.size()) return std::nullopt;
  return kCapNames[cap];
}

// The span refers to the static table, so it stays valid for the whole run and callers need not
// copy it.
std::span<const std::string_view> cap_display_names() { return kCapNames; }

}  // namespace orv_script_protocol
