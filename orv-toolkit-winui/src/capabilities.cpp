/*
 * Answers how far this backend supports a capability, from two fixed lists and one check of the
 * system build. Whatever neither list names counts as supported, so a capability the backend lacks
 * has to be entered here.
 */
#include "orv/toolkit_winui/capabilities.hpp"

#include <algorithm>
#include <array>

namespace orv_toolkit_winui {
namespace {

using orv_core::Cap;
using orv_core::Support;

constexpr Cap kPartly[] = {Cap::Stepper,          Cap::PullRefresh,    Cap::Pager,  Cap::NavReorder,
                           Cap::BaselineAlignment, Cap::Cover,         Cap::TextSelectable, Cap::Cursor,
                           Cap::ListSections,     Cap::ScrollSnap};

constexpr Cap kUnsupported[] = {
    Cap::PullRefreshGesture, Cap::DragFilePromises, Cap::DragExternalMove, Cap::UndoBridge,
    Cap::EditBridge,         Cap::ListEditing,      Cap::ListItem,         Cap::TreeMove,
    Cap::Lottie,             Cap::NativeSymbols,    Cap::NavTabsAdaptive,  Cap::NavRepresent,
    Cap::NavContentList,     Cap::CoverSheet,       Cap::StatusBarHidden,  Cap::AppBadgeText,
    Cap::Split,              Cap::ImageProperties,  Cap::CanvasPdf,        Cap::WindowTabbing,
    Cap::DockMenu,           Cap::TransparentWindow, Cap::DockVisibility,  Cap::ShareActions,
    Cap::ScrollKeyboardDismiss, Cap::PagerProgress};

template <std::size_t N>
bool listed(const Cap (&list)[N], Cap cap) {
  return std::find(std::begin(list), std::end(list), cap) != std::end(list);
}

}  // namespace

Support winui_capability(Cap cap, bool later_os_build) {
  // Values past HitSlop are refused before the lists are read, since the last line would otherwise
  // report them as supported.
  if (static_cast<int>(cap) > static_cast<int>(Cap::HitSlop)) return Support::Unsupported;
  if (cap == Cap::WindowMaterial) return later_os_build ? Support::Supported : Support::Unsupported;
  // This list is read first, so a capability entered in both would come out as Noted.
  if (listed(kPartly, cap)) return Support::Noted;
  if (listed(kUnsupported, cap)) return Support::Unsupported;
  return Support::Supported;
}

}  // namespace orv_toolkit_winui
