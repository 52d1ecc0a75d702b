#include "orv/toolkit_winui/native_children.hpp"

#include <algorithm>
#include <vector>

namespace orv_toolkit_winui {

void add_native_child(Element container, Element child, std::size_t position) {
  WinuiState& state = winui_state();
  std::vector<Element> later;
  {
    auto children = state.native_children.borrow_mut("native children already borrowed");
    std::vector<Element>& list = (*children)[container];
    position = std::min(position, list.size());
    later.assign(list.begin() + static_cast<std::ptrdiff_t>(position), list.end());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(position), child);
  }
  state.native_parents.borrow_mut("native parents already borrowed")->insert_or_assign(child, container);
  orv_xaml_add_child(container, child);
  for (Element sibling : later) {
    orv_xaml_remove_child(container, sibling);
    orv_xaml_add_child(container, sibling);
  }
}

void remove_native_child(Element container, Element child) {
  WinuiState& state = winui_state();
  {
    auto children = state.native_children.borrow_mut("native children already borrowed");
    if (const auto it = children->find(container); it != children->end()) {
      std::erase(it->second, child);
      if (it->second.empty()) children->erase(it);
    }
  }
  {
    auto parents = state.native_parents.borrow_mut("native parents already borrowed");
    if (const auto it = parents->find(child); it != parents->end() && it->second == container) parents->erase(it);
  }
  orv_xaml_remove_child(container, child);
}

void replace_native_child(Element old_child, Element new_child) {
  WinuiState& state = winui_state();
  Element container = nullptr;
  {
    auto parents = state.native_parents.borrow_mut("native parents already borrowed");
    const auto it = parents->find(old_child);
    if (it == parents->end()) return;
    container = it->second;
    parents->erase(it);
    parents->insert_or_assign(new_child, container);
  }
  auto children = state.native_children.borrow_mut("native children already borrowed");
  if (const auto it = children->find(container); it != children->end())
    std::replace(it->second.begin(), it->second.end(), old_child, new_child);
}

void forget_native_children(Element element) {
  WinuiState& state = winui_state();
  std::vector<Element> children;
  Element container = nullptr;
  {
    auto lists = state.native_children.borrow_mut("native children already borrowed");
    if (const auto it = lists->find(element); it != lists->end()) {
      children = std::move(it->second);
      lists->erase(it);
    }
  }
  {
    auto parents = state.native_parents.borrow_mut("native parents already borrowed");
    for (Element child : children)
      if (const auto it = parents->find(child); it != parents->end() && it->second == element) parents->erase(it);
    if (const auto it = parents->find(element); it != parents->end()) {
      container = it->second;
      parents->erase(it);
    }
  }
  if (container == nullptr) return;
  auto lists = state.native_children.borrow_mut("native children already borrowed");
  if (const auto it = lists->find(container); it != lists->end()) {
    std::erase(it->second, element);
    if (it->second.empty()) lists->erase(it);
  }
}

}  // namespace orv_toolkit_winui
