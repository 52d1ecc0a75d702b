#pragma once
// WinuiState: the backend's bookkeeping of the native elements on the UI
// thread, one registry per concern, each behind its own borrow guard so an
// operation can hold one registry while it reads another. A registry is
// borrowed for one short operation and never while the tree, the shim or a
// stored closure is called; closures are cloned out before they run.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "orv/base/borrow_cell.hpp"
#include "orv/core/menu/menu_item.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/native_event.hpp"
#include "orv/spec/paint/paint.hpp"
#include "orv/spec/theme/palette.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_winui {

using Element = ElementHandle*;
// A node's NodeId packed into 64 bits; all ones means no node.
using ContextWord = std::uint64_t;
inline constexpr ContextWord kNoNode = ~ContextWord{0};

using EventSinkFn = std::function<void(ContextWord, orv_core::tree::NativeEvent)>;
// Re-applies one theme-dependent colour of an element with a palette.
using ThemeApplier =
    std::shared_ptr<const std::function<void(ElementHandle*, const orv_spec::ThemePalette&)>>;

struct FitText {
  std::string text;
  double fitted_width = 0;  // 0 until the first fit
  std::uint8_t mode = 0;    // truncation mode
};

// A container's surface as last applied: what the shim's container setters
// were given, and whether every part is pushed or only a solid background.
struct SurfaceStyle {
  std::optional<orv_spec::ColorRef> shadow_color;
  double shadow_dx = 0;
  double shadow_dy = 0;
  double shadow_radius = 0;
  std::optional<orv_spec::ColorRef> border_color;
  double border_width = 0;
  double corner_radius = 0;  // 0 or less: square corners
  std::optional<orv_spec::Paint> background;
  std::uint8_t corner_mask = 15;  // one bit per corner; 15 all four
  std::uint8_t mode = 255;        // 0 card, 1 page, 255 custom; others a plain radius
  std::uint8_t clip = 0;
  bool full_styling = false;
  friend bool operator==(const SurfaceStyle&, const SurfaceStyle&) = default;
};

struct ContainerStyleRecord {
  SurfaceStyle style;
  std::uint8_t flags = 0;
};

struct NavPage {
  Element element = nullptr;
  ContextWord page_node = 0;  // 0 when the page is no page container
  std::string title;
};

// A menu's two columns of icon tints as the shim takes them: packed
// colours in decimal, one row a line.
struct MenuIconTints {
  std::string first, second;
  friend bool operator==(const MenuIconTints&, const MenuIconTints&) = default;
};

// The rows a navigation element's menu was last given, and the tints the
// shim drew them in: a tint that follows the theme is the same record in
// every theme but another colour after a change.
struct HostedMenu {
  orv_core::tree::NavMenuItems items;
  MenuIconTints tints;
};

struct NavHost {
  bool has_content = false;
  Element content_page = nullptr;
  ContextWord content_page_node = 0;
  std::vector<NavPage> pages;  // bottom first
  std::string root_title;
  ContextWord node = 0;
  Element element = nullptr;
  Element pages_host = nullptr;
  ContextWord menu_node = 0;
  std::uint64_t selected = 0;  // the current page, as the tree tells it
  std::uint8_t stack_mode = 0;
  std::uint8_t tabbed = 0;
  std::uint8_t document_tabs = 0;  // a tab strip: no menu, no icons
  std::shared_ptr<const HostedMenu> menu;  // none before the menu, and for a tab strip
  // The menu row on screen, chosen by the tree or by the user; -1 for none.
  std::int32_t menu_row = -1;
};

struct InspectorParts {
  Element content = nullptr;  // side 0
  Element pane = nullptr;     // side 1
  ContextWord node = 0;
};

struct InspectorSlot {
  ContextWord pane_node = 0;
  std::uint8_t side = 0;  // 0 content side, 1 pane side
};

struct InspectorChildren {
  std::optional<ContextWord> content_side;
  std::optional<ContextWord> pane_side;
};

struct ElementAspect {
  Element element = nullptr;
  std::uint8_t aspect = 0;
  friend bool operator==(const ElementAspect&, const ElementAspect&) = default;
};

// Hashes a key made of an element and one number beside it.
struct ElementKeyHash {
  std::size_t operator()(const ElementAspect& key) const {
    return std::hash<const void*>()(key.element) * 31 + std::hash<std::uint64_t>()(key.aspect);
  }
};

template <class T>
using Guarded = orv::BorrowCell<T>;
template <class V>
using ByElement = std::unordered_map<Element, V>;

// Removes the element's record and hands it out, or none.
template <class V>
std::optional<V> take_record(Guarded<ByElement<V>>& registry, Element element, std::string_view fault) {
  auto records = registry.borrow_mut(fault);
  const auto it = records->find(element);
  if (it == records->end()) return std::nullopt;
  std::optional<V> record(std::move(it->second));
  records->erase(it);
  return record;
}

// Swaps `callbacks` with the record's own; false (and nothing swapped) for
// an unknown element. The caller releases what it got back after the
// registry is free again, so closures may reach the registry as they go.
template <class V, class C>
bool swap_callbacks(Guarded<ByElement<V>>& registry, Element element, C& callbacks, std::string_view fault) {
  auto records = registry.borrow_mut(fault);
  const auto it = records->find(element);
  if (it == records->end()) return false;
  std::swap(it->second.callbacks, callbacks);
  return true;
}

// A text field's enabling: what the tree last asked, and whether it is held
// disabled because it could not be made secure (it would show its
// characters in clear), with the program's latest text kept from it
// meanwhile, to be shown once it is secure or plain.
struct FieldEnabling {
  bool asked = true;
  bool held = false;
  std::optional<std::string> withheld;
};

// Fields in teardown order.
struct WinuiState {
  Guarded<std::optional<std::shared_ptr<const EventSinkFn>>> event_sink;
  Guarded<std::set<std::uint64_t>> measure_pending;  // packed NodeIds, ascending
  Guarded<ByElement<ContextWord>> label_nodes;
  Guarded<ByElement<FitText>> fit_texts;
  Guarded<std::unordered_map<ContextWord, std::string>> selectable_texts;
  Guarded<ByElement<std::uint8_t>> label_alignment;
  Guarded<std::unordered_set<Element>> run_labels;
  Guarded<std::unordered_map<ElementAspect, ThemeApplier, ElementKeyHash>> theme_appliers;
  Guarded<ByElement<ContainerStyleRecord>> container_styles;
  Guarded<std::unordered_set<Element>> marked_drag_regions;
  Guarded<ByElement<ContextWord>> field_nodes;
  Guarded<ByElement<FieldEnabling>> field_enabling;  // only fields off the default
  Guarded<std::unordered_map<ContextWord, std::string>> pending_field_texts;
  Guarded<ByElement<std::pair<std::uint64_t, std::uint64_t>>> navlist_counts;
  Guarded<ByElement<NavHost>> nav_hosts;
  Guarded<ByElement<ContextWord>> nav_pages;
  Guarded<std::unordered_map<ContextWord, Element>> nav_nodes;
  Guarded<std::optional<Element>> pending_nav;
  Guarded<ByElement<Element>> nav_placeholders;
  Guarded<std::unordered_set<Element>> hosted_pages;
  Guarded<ByElement<Element>> scroll_contents;
  // Plain containers' children in native order, and each child's container.
  Guarded<ByElement<std::vector<Element>>> native_children;
  Guarded<ByElement<Element>> native_parents;
  Guarded<ByElement<std::vector<std::uint64_t>>> gesture_kinds;  // shim gesture codes, each once
  Guarded<std::unordered_set<Element>> canvases;
  Guarded<ByElement<InspectorParts>> inspectors;
  Guarded<ByElement<InspectorSlot>> inspector_slots;
  Guarded<std::unordered_map<ContextWord, InspectorChildren>> inspector_children;
  Guarded<ByElement<Element>> inspector_attached;  // child → the side element holding it
  Guarded<std::unordered_map<std::string, std::optional<std::string>>> font_uris;
  Guarded<std::vector<std::pair<Element, ContextWord>>> covers;  // insertion order
  Guarded<ByElement<ContextWord>> cover_nodes;
  Guarded<std::unordered_set<Element>> half_covers;
  Guarded<std::pair<double, double>> content_size;
  // The open windows with a theme of their own: while there are any,
  // colours set against the thread's palette may need a window's instead.
  Guarded<std::unordered_set<const void*>> themed_windows;

  WinuiState() = default;
  WinuiState(const WinuiState&) = delete;
  WinuiState& operator=(const WinuiState&) = delete;
  // A thread that ends leaves its native views as they are (the tree keeps
  // them for the process), so the handles only these registries own are
  // kept for the process too, instead of lost with the record.
  ~WinuiState();
};

// This thread's record, built on first use.
WinuiState& winui_state();

// The menu a button shows instead of clicking: the anchor element and the
// builder of its entries.
struct ButtonMenu {
  Element anchor = nullptr;
  std::shared_ptr<const std::function<orv_core::menu::MenuItems()>> builder;
};
struct ButtonMenus {
  Guarded<std::unordered_map<ContextWord, ButtonMenu>> menus;
};
ButtonMenus& button_menus();

// ---- snapshots of whole registries (their order is unspecified)
std::vector<std::pair<Element, ThemeApplier>> applier_snapshot();
std::vector<std::uint64_t> gesture_kinds_of(Element element);

}  // namespace orv_toolkit_winui
