#include "orv/toolkit_winui/winui_state.hpp"

#include <mutex>
#include <utility>
#include <vector>

#include "orv/toolkit_winui/thread_state.hpp"

namespace orv_toolkit_winui {

namespace {

// The handles of ended threads' records, which live until the process ends.
struct KeptHandles {
  std::mutex mutex;
  std::vector<Element> handles;
};

void keep_until_exit(std::vector<Element> handles) {
  static KeptHandles* const kept = new KeptHandles;
  std::lock_guard lock(kept->mutex);
  kept->handles.insert(kept->handles.end(), handles.begin(), handles.end());
}

}  // namespace

WinuiState::~WinuiState() {
  // Every other registry names handles the tree holds; these hold the
  // parts of a view that only the backend sees.
  std::vector<Element> owned;
  const auto add = [&](Element handle) {
    if (handle != nullptr) owned.push_back(handle);
  };
  if (auto hosts = nav_hosts.try_borrow_mut())
    for (const auto& [nav, host] : **hosts) add(host.pages_host);
  if (auto contents = scroll_contents.try_borrow_mut())
    for (const auto& [scroll, content] : **contents) add(content);
  if (auto parts = inspectors.try_borrow_mut())
    for (const auto& [inspector, sides] : **parts) {
      add(sides.content);
      add(sides.pane);
    }
  if (!owned.empty()) keep_until_exit(std::move(owned));
}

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
