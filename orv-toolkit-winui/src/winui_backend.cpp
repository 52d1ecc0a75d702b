#include "orv/toolkit_winui/winui_backend.hpp"

#include <algorithm>
#include <utility>

#include "orv/toolkit_winui/element_tables.hpp"
#include "orv/toolkit_winui/event_delivery.hpp"
#include "orv/toolkit_winui/native_children.hpp"
#include "orv/toolkit_winui/native_lists.hpp"
#include "orv/toolkit_winui/native_trees.hpp"
#include "orv/toolkit_winui/theme_colors.hpp"
#include "orv/toolkit_winui/winui_state.hpp"

namespace orv_toolkit_winui {
namespace {

template <class Map>
std::optional<typename Map::mapped_type> take(Guarded<Map>& registry, const typename Map::key_type& key) {
  auto map = registry.borrow_mut("backend registry already borrowed");
  const auto it = map->find(key);
  if (it == map->end()) return std::nullopt;
  auto value = std::move(it->second);
  map->erase(it);
  return value;
}

template <class Set>
bool erase(Guarded<Set>& registry, const typename Set::key_type& key) {
  return registry.borrow_mut("backend registry already borrowed")->erase(key) > 0;
}

template <class Map, class Pred>
void erase_if(Guarded<Map>& registry, Pred pred) {
  std::erase_if(*registry.borrow_mut("backend registry already borrowed"), pred);
}

}  // namespace

void WinuiBackend::forget_view(ElementHandle* element) {
  WinuiState& state = winui_state();
  dispose_tree(element);
  if (erase(state.marked_drag_regions, element)) orv_xaml_set_drag_region(element, 0);

  std::vector<OrvWindow2*> closing;
  std::erase_if(windows, [&](const SecondaryWindow& entry) {
    if (entry.root != element) return false;
    closing.push_back(entry.window);
    return true;
  });
  if (!closing.empty()) closed_roots.push_back(element);
  for (OrvWindow2* window : closing) {
    erase(state.themed_windows, window);
    orv_xaml_window_destroy(window);
  }
  if (element == root_element && element != nullptr) {
    root_element = nullptr;
    erase(state.themed_windows, main_window);
    orv_xaml_destroy_main_window();
    orv_xaml_destroy_element(std::exchange(overlay_layer, nullptr));
  }

  {
    // Released after the registry (declared first, it goes last): a
    // builder's captures may reach the registry as they go.
    std::vector<ButtonMenu> released;
    auto menus = button_menus().menus.borrow_mut("button menus already borrowed");
    for (auto it = menus->begin(); it != menus->end();) {
      if (it->second.anchor == element) {
        released.push_back(std::move(it->second));
        it = menus->erase(it);
      } else {
        ++it;
      }
    }
  }
  if (const std::optional<ContextWord> label = take(state.label_nodes, element))
    erase(state.selectable_texts, *label);
  erase(state.fit_texts, element);
  erase(state.label_alignment, element);
  erase(state.run_labels, element);
  {
    // One key per aspect: no walk over every themed element of the window.
    auto appliers = state.theme_appliers.borrow_mut("theme appliers already borrowed");
    for (std::uint8_t aspect = 0; aspect <= static_cast<std::uint8_t>(ThemeAspect::ImageTint); ++aspect)
      appliers->erase(ElementAspect{element, aspect});
  }
  erase(state.container_styles, element);
  if (const std::optional<ContextWord> field = take(state.field_nodes, element))
    erase(state.pending_field_texts, *field);
  erase(state.field_enabling, element);
  erase(state.navlist_counts, element);
  erase(state.nav_pages, element);
  erase(state.inspector_attached, element);
  if (const std::optional<InspectorParts> parts = take(state.inspectors, element)) {
    erase(state.inspector_children, parts->node);
    erase_if(state.inspector_attached,
             [&](const auto& entry) { return entry.second == parts->content || entry.second == parts->pane; });
    // The two sides belong to the inspector and go with it.
    if (parts->content != nullptr) orv_xaml_destroy_element(parts->content);
    if (parts->pane != nullptr) orv_xaml_destroy_element(parts->pane);
  }
  erase(state.inspector_slots, element);
  erase(state.nav_placeholders, element);
  erase(state.hosted_pages, element);
  if (std::optional<NavHost> host = take(state.nav_hosts, element)) {
    erase_if(state.nav_nodes, [&](const auto& entry) { return entry.second == element; });
    erase_if(state.nav_placeholders, [&](const auto& entry) { return entry.second == element; });
    // A navigation element destroyed before a menu took it is not taken later.
    {
      auto pending = state.pending_nav.borrow_mut("pending navigation already borrowed");
      if (*pending == element) pending->reset();
    }
    if (host->pages_host != nullptr) orv_xaml_destroy_element(host->pages_host);
  }
  if (const std::optional<Element> content = take(state.scroll_contents, element)) {
    forget_native_children(*content);
    orv_xaml_destroy_element(*content);
  }
  forget_native_children(element);
  erase(state.gesture_kinds, element);
  dispose_list(element);
  erase(state.canvases, element);
  std::erase_if(*state.covers.borrow_mut("covers already borrowed"),
                [&](const auto& pair) { return pair.first == element; });
  erase(state.half_covers, element);
  erase(state.cover_nodes, element);
  run_release_hooks(element);
  orv_xaml_destroy_element(element);
}

void WinuiBackend::configure_list(orv_core::NativeHandle view, orv_core::list::ListDriver driver) {
  configure_native_list(element_of(view), std::move(driver));
}

void WinuiBackend::configure_tree(orv_core::NativeHandle view, orv_core::list::TreeDriver driver) {
  configure_native_tree(element_of(view), std::move(driver));
}

bool WinuiBackend::scroll_list(orv_core::NativeHandle view, const orv_core::list::ListScrollRequest& request) {
  return request_list_reveal(element_of(view), request);
}

void WinuiBackend::run_release_hook(std::string_view kind, orv_core::NativeHandle view) {
  const auto it = renderers_.find(kind);
  if (it != renderers_.end() && it->second.release) it->second.release(view);
}

void WinuiBackend::set_event_sink(orv_core::EventSink sink) {
  if (!sink) {
    orv_toolkit_winui::set_event_sink(std::nullopt);
    return;
  }
  orv_toolkit_winui::set_event_sink(
      [sink = std::move(sink)](ContextWord context, orv_core::tree::NativeEvent event) {
        sink(context, std::move(event), 0);
      });
}

void WinuiBackend::post_main(orv_core::PostedCall call) { post_call(std::move(call)); }

void WinuiBackend::post_delayed(std::uint64_t delay_ms, orv_core::PostedCall call) {
  // The poster counts delays in 32 bits: a longer one comes due at the
  // longest it holds, about 49.7 days.
  const auto delay = static_cast<std::uint32_t>(std::min<std::uint64_t>(delay_ms, UINT32_MAX));
  post_call_delayed(delay, std::move(call));
}

void WinuiBackend::quit() { orv_xaml_post_quit(); }

bool WinuiBackend::is_dark_mode() { return orv_xaml_is_dark_mode() != 0; }

orv_geometry::Rgba WinuiBackend::system_color(std::uint8_t role) {
  if (role >= orv_spec::kThemeRoleCount) return {};
  return orv_toolkit_winui::system_color(role, is_dark_mode());
}

}  // namespace orv_toolkit_winui
