#pragma once
// Visiting an element's subtree without a nested call per level: the tree
// may hold a chain far deeper than the thread's stack could walk.

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <utility>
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

// Sorts `elements` (of one tree) into the order a walk of the tree meets
// them, dropping repeats: a walk that goes down a parent's children from
// the first or, with `last_child_first`, from the last. Each parent's children are
// counted once: a change that reaches every child of a wide panel would
// otherwise search the panel for each of them.
inline void sort_in_walk_order(std::vector<Element*>& elements, bool last_child_first = false) {
  std::ranges::sort(elements);
  elements.erase(std::unique(elements.begin(), elements.end()), elements.end());
  std::unordered_map<const Element*, std::size_t> index;
  std::unordered_set<const Element*> counted;
  auto path = [&](const Element* e) {
    std::vector<std::size_t> indices;
    for (; e->parent(); e = e->parent()) {
      if (counted.insert(e->parent()).second) {
        const auto siblings = e->parent()->children();
        for (std::size_t i = 0; i < siblings.size(); ++i)
          index.emplace(siblings[i].get(), last_child_first ? siblings.size() - i : i);
      }
      indices.push_back(index.at(e));
    }
    std::ranges::reverse(indices);
    return indices;
  };
  std::vector<std::pair<std::vector<std::size_t>, Element*>> keyed;
  keyed.reserve(elements.size());
  for (Element* e : elements) keyed.push_back({path(e), e});
  std::ranges::sort(keyed);
  for (std::size_t i = 0; i < keyed.size(); ++i) elements[i] = keyed[i].second;
}

}  // namespace orv_ui
