/*
 * Numbers each optional backend feature with a Cap and grades the answer with a three-level
 * Support, which Backend::capability returns for one Cap at a time. The compile-time checks below
 * tie the numbering to fixed positions, so an accidental shift stops the build.
 */
#pragma once
// Capability questions a backend answers, and the answer codes.

#include <cstdint>
#include <string_view>

namespace orv_core {

// Values are implicit, so a name's place in the list is its number, starting at SearchField = 0.
// Inserting or removing a name renumbers every later one.
enum class Cap : std::uint8_t {
  SearchField, ComboBox, Stepper, DateTimePicker, ColorPicker, PullRefresh, Pager,
  PullRefreshGesture, DragDrop, DragExternalImport, DragExternalExport, DragMultipleItems,
  DragFileReferences, DragDeferredReceipt, DragFilePromises, DragExternalMove, ListRecycling,
  UndoBridge, EditBridge, ListReorder, NavReorder, ListDelete, ListSwipeActions, ListEditing,
  ListItem, Tree, TreeMove, TreeSections, BaselineAlignment, TextRuns, TextLinks, Lottie,
  NativeSymbols, Snapshot, NavSplit, NavTabs, NavTabsAdaptive, NavRepresent, NavContentList,
  NavHeader, Appearance, AppMenu, Dialogs, FileDialogs, FolderDialog, Animation, Cover,
  CoverSheet, StatusBarHidden, TextEditable, TextSelectable, LabelSelection, TextSpellCheck,
  MultiWindow, AppBadgeCount, AppBadgeText, AppBadgeDot, Toolbar, ToolbarSearch, Inspector,
  Split, Cursor, FontList, ReduceMotion, Announce, ImageDecode, ImageEncode, ImageProperties,
  CanvasBitmap, CanvasPdf, WindowStates, WindowFullscreen, ContentProtection, WindowTabbing,
  DockMenu, WindowGeometry, WindowPosition, WindowLevel, WindowAppearance, RequestAttention,
  FramelessWindow, OverlayTitleBar, TransparentWindow, WindowMaterial, DragRegion, StatusItem,
  AppProgress, DockVisibility, Monitors, DynamicShortcuts, ListSections, ShareActions,
  ScrollOffset, ScrollPhases, ScrollSnap, ScrollZoom, ScrollKeyboardDismiss, PagerProgress,
  ListViewport, ListReaderScroll, DisclosureGroup, ListScrollAlign, Focusable, KeyPhases,
  HitSlop, NavDrawer, FormTrailing, FieldLabel, NavLargeTitle,
};

// Must be raised by hand with each added name: the last one, NavLargeTitle, is 108, so the count
// is 109.
inline constexpr int kCapCount = 109;
static_assert(static_cast<int>(Cap::NavLargeTitle) == kCapCount - 1);
// These pins catch shifts inside the list: a name inserted before Snapshot would make it 34.
// Swapping two unpinned names still compiles.
static_assert(static_cast<int>(Cap::Snapshot) == 33 && static_cast<int>(Cap::ImageDecode) == 65);
static_assert(static_cast<int>(Cap::CanvasPdf) == 69 && static_cast<int>(Cap::NavDrawer) == 105);

// 0 supported, 1 supported with a note, 2 unsupported.
enum class Support : std::uint8_t { Supported = 0, Noted = 1, Unsupported = 2 };

}  // namespace orv_core
