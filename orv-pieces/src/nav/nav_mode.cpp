/*
 * Decides how navigation is presented from the requested style, the backend's capabilities and the
 * size class. The capabilities are queried once into a plain struct, the style is settled against
 * them and the number of routes, and the style or a forced mode then becomes a pair of modes. A
 * separate function maps a numeric style and a set of flags to a numeric display mode. Apart from
 * the query, results depend on the arguments alone.
 */
#include "orv/pieces/nav/nav_mode.hpp"

#include "orv/pieces/runtime_access.hpp"

namespace orv_pieces::nav {

namespace {

using orv_core::ambient::HeightClass;

// Support also has the value Noted, which is neither of these two, so !supported(x) and
// unsupported(x) are different questions.
bool supported(Support s) { return s == Support::Supported; }
bool unsupported(Support s) { return s == Support::Unsupported; }

NavMode forced_mode(std::uint8_t forced, const NavCapabilities& caps) {
  const NavMode fallback = supported(caps.split) ? NavMode::Split : NavMode::Stack;
  switch (forced) {
    case 0: return fallback;
    case 1: return NavMode::Stack;
    case 2: return unsupported(caps.tabs) ? fallback : NavMode::Tabs;
    // Any value from 3 up asks for Rail, which needs the tabs capability just as Tabs does.
    default: return unsupported(caps.tabs) ? fallback : NavMode::Rail;
  }
}

NavMode following_mode(NavStyle style, const NavCapabilities& caps,
                       const orv_core::ambient::MaybeSizeClass& size) {
  switch (style) {
    case NavStyle::Tabs: return NavMode::Tabs;
    case NavStyle::Sidebar:
      // Past this test split is supported and drawer is not. Only then can a compact height turn a
      // sidebar into a Stack; an unknown size gives Split.
      if (supported(caps.drawer) || !supported(caps.split))
        return supported(caps.split) ? NavMode::Split : NavMode::Stack;
      return size && !unsupported(caps.represent) && size->height == HeightClass::Compact ? NavMode::Stack
                                                                                          : NavMode::Split;
    case NavStyle::Adaptive: break;
  }
  const NavMode tabs = unsupported(caps.tabs_adaptive) ? NavMode::Stack : NavMode::Tabs;
  if (unsupported(caps.represent)) return supported(caps.split) ? NavMode::Split : tabs;
  if (!supported(caps.split)) return tabs;
  if (!size) return NavMode::Split;
  // The height class decides here, not the width: Compact gives tabs or their Stack substitute,
  // Medium gives Rail, and the rest Split.
  switch (size->height) {
    case HeightClass::Compact: return tabs;
    case HeightClass::Medium: return NavMode::Rail;
    default: return NavMode::Split;
  }
}

}  // namespace

NavCapabilities NavCapabilities::query() {
  NavCapabilities caps;
  caps.split = backend_capability_by_ref(orv_core::Cap::NavSplit);
  caps.tabs = backend_capability_by_ref(orv_core::Cap::NavTabs);
  caps.tabs_adaptive = backend_capability_by_ref(orv_core::Cap::NavTabsAdaptive);
  caps.represent = backend_capability_by_ref(orv_core::Cap::NavRepresent);
  caps.content_list = backend_capability_by_ref(orv_core::Cap::NavContentList);
  caps.drawer = backend_capability_by_ref(orv_core::Cap::NavDrawer);
  return caps;
}

NavStyle resolve_nav_style(NavStyle requested, const NavCapabilities& caps, std::size_t routes,
                           bool document_tabs) {
  // With a supported drawer, 6 routes turn Tabs or Adaptive into Sidebar while 5 leave them;
  // document tabs are exempt from the count.
  const bool crowded = supported(caps.drawer) && !document_tabs && routes >= 6;
  switch (requested) {
    case NavStyle::Adaptive:
      return crowded || unsupported(caps.tabs) ? NavStyle::Sidebar : NavStyle::Adaptive;
    case NavStyle::Tabs: return crowded ? NavStyle::Sidebar : NavStyle::Tabs;
    case NavStyle::Sidebar: return NavStyle::Sidebar;
  }
  return requested;
}

NavModes resolve_nav_mode(NavStyle style, std::optional<std::uint8_t> mode_override,
                          const NavCapabilities& caps, const orv_core::ambient::MaybeSizeClass& size) {
  // Neither a forced mode nor the Tabs style counts as automatic.
  const bool automatic = !mode_override && style != NavStyle::Tabs;
  const NavMode mode = mode_override ? forced_mode(*mode_override, caps) : following_mode(style, caps, size);
  if (caps.represent != Support::Noted) return {mode, mode, automatic};
  // A backend that re-presents tabs itself gets tabs, or a split it adapts.
  if (!unsupported(caps.tabs_adaptive) && !unsupported(caps.tabs) && style != NavStyle::Sidebar && automatic)
    return {NavMode::Tabs, NavMode::Tabs, automatic};
  // The two modes can differ only here. With represent Noted, style Sidebar, split supported, no
  // drawer and a compact height, the result is Split first and Stack second.
  return {automatic && supported(caps.split) ? NavMode::Split : mode, mode, automatic};
}

std::uint8_t nav_display_mode(std::uint8_t style, const NavDisplayFlags& flags,
                              const orv_core::ambient::MaybeSizeClass& size) {
  using orv_core::ambient::WidthClass;
  const std::uint8_t split_or_stack = flags.a == 0 ? 1 : 0;
  switch (style) {
    case 0: return split_or_stack;
    case 1: return 1;
    case 2: return flags.b ? 2 : split_or_stack;
    case 3: return flags.b ? 3 : split_or_stack;
    default: break;
  }
  // An unknown size is not compact.
  const bool compact = size && size->width == WidthClass::Compact;
  const std::uint8_t stacked = static_cast<std::uint8_t>(flags.e + 1);
  if (flags.f == 1) return 2;
  if (flags.f != 0) {
    if (flags.a == 0) return 1;
    if (flags.c) return 0;
    return flags.d && compact ? 1 : 0;
  }
  // With flags.f at 0, flags.a nonzero and flags.d set, a compact width gives flags.e + 1, a
  // medium width 3, and a wider or unknown one 0.
  if (flags.a == 0) return stacked;
  if (!flags.d || !size) return 0;
  if (compact) return stacked;
  return size->width == WidthClass::Medium ? 3 : 0;
}

}  // namespace orv_pieces::nav
