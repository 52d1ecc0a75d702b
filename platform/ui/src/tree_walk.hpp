#pragma once
// Visiting an element's subtree without a nested call per level: the tree
// may hold a chain far deeper than the thread's stack could walk.

#include <vector>

#include "orv/ui/element.hpp"

namespace orv_ui {

// Visits `root` and its subtree in document order, from a list of what is
// still to visit. `visit` must not change the children of what it visits.
template <class Visit>
void walk(Element& root, Visit&& visit) {
  std::vector<Element*> pending{&root};
  while (!pending.empty()) {
    Element& at = *pending.back();
    pending.pop_back();
    visit(at);
    const auto children = at.children();
    for (auto child = children.rbegin(); child != children.rend(); ++child) pending.push_back(child->get());
  }
}

}  // namespace orv_ui
