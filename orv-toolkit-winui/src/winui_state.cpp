#include "orv/toolkit_winui/winui_state.hpp"

#include "orv/toolkit_winui/thread_state.hpp"

namespace orv_toolkit_winui {

WinuiState& winui_state() { return thread_state<WinuiState>(); }

ButtonMenus& button_menus() { return thread_state<ButtonMenus>(); }

std::vector<std::pair<Element, ThemeApplier>> applier_snapshot() {
  std::vector<std::pair<Element, ThemeApplier>> snapshot;
  const auto appliers = winui_state().theme_appliers.borrow();
  snapshot.reserve(appliers->size());
  for (const auto& [key, applier] : *appliers) snapshot.emplace_back(key.element, applier);
  return snapshot;
}

std::vector<std::uint64_t> gesture_kinds_of(Element element) {
  const auto kinds = winui_state().gesture_kinds.borrow();
  const auto it = kinds->find(element);
  return it == kinds->end() ? std::vector<std::uint64_t>{} : it->second;
}

}  // namespace orv_toolkit_winui
