#pragma once
// Per-element data that lives exactly as long as its native element: tables
// keyed by element handle, each registered for the element release so that
// releasing an element drops its entries. Drag sources, drop targets and
// text area records are such tables.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "orv/base/borrow_cell.hpp"
#include "orv/spec/drag_payload.hpp"
#include "orv/spec/drop_target.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_winui {

// Registered once per table; `release` removes one element's entry.
using ReleaseHook = std::function<void(ElementHandle*)>;
void register_release_hook(ReleaseHook hook);
// Runs every registered hook for `element`, in registration order, over a
// snapshot, so a hook may register others without disturbing the run.
void run_release_hooks(ElementHandle* element);

template <class V>
class ElementTable {
 public:
  using Removal = std::function<void(V)>;

  // Builds an empty table and registers it for element release.
  static ElementTable create(Removal removal = {}) {
    ElementTable table(std::make_shared<Shared>(), std::move(removal));
    register_release_hook([shared = std::weak_ptr<Shared>(table.shared_), removal = table.removal_](
                              ElementHandle* element) {
      if (auto live = shared.lock()) take_from(*live, removal, element);
    });
    return table;
  }

  // A copy of the element's value (shared callables stay shared).
  std::optional<V> get(ElementHandle* element) const {
    const auto map = shared_->map.borrow("element table already borrowed");
    const auto it = map->find(element);
    if (it == map->end()) return std::nullopt;
    return it->second;
  }
  // Replaces the element's value; the old one, if any, is released.
  void put(ElementHandle* element, V value) {
    std::optional<V> old;
    {
      auto map = shared_->map.borrow_mut("element table already borrowed");
      auto [it, inserted] = map->try_emplace(element, std::move(value));
      if (!inserted) {
        old = std::move(it->second);
        it->second = std::move(value);
      }
    }
  }
  // Removes the element's value: handed to the removal callable when the
  // table has one (and none returned), else returned.
  std::optional<V> take(ElementHandle* element) { return take_from(*shared_, removal_, element); }
  std::size_t size() const { return shared_->map.borrow()->size(); }

 private:
  struct Shared {
    orv::BorrowCell<std::unordered_map<ElementHandle*, V>> map;
  };
  ElementTable(std::shared_ptr<Shared> shared, Removal removal)
      : shared_(std::move(shared)), removal_(std::move(removal)) {}

  static std::optional<V> take_from(Shared& shared, const Removal& removal, ElementHandle* element) {
    std::optional<V> value;
    {
      auto map = shared.map.borrow_mut("element table already borrowed");
      auto it = map->find(element);
      if (it == map->end()) return std::nullopt;
      value = std::move(it->second);
      map->erase(it);
    }
    // The callable runs after the borrow has ended.
    if (removal) {
      removal(std::move(*value));
      return std::nullopt;
    }
    return value;
  }

  std::shared_ptr<Shared> shared_;
  Removal removal_;
};

// A drag source's payload, asked with the pointer position.
using DragPayloadProvider =
    std::shared_ptr<const std::function<std::optional<orv_spec::DragPayload>(double x, double y)>>;

struct TextAreaMetrics {
  std::uint32_t min_lines = 0;
  std::uint32_t max_lines = 0;
  double line_height = 0;
};

// This thread's tables, built on first use.
ElementTable<DragPayloadProvider>& drag_sources();
ElementTable<orv_spec::DropTarget>& drop_targets();
ElementTable<TextAreaMetrics>& text_area_metrics();

// Records the element's provider or target (replacing an earlier one) and
// hands the shim the callbacks that reach it.
void drag_source_note(ElementHandle* element, DragPayloadProvider provider);
void drop_target_note(ElementHandle* element, orv_spec::DropTarget target);

// Moves the drag source and drop target of `from` to `to` (the secure field
// rebuild); nothing else is carried over.
void hand_over_drag_and_drop(ElementHandle* from, ElementHandle* to);

// Frees a payload buffer handed to the shim; nothing for length 0.
extern "C" void free_shim_buffer(std::uint8_t* bytes, std::uint64_t length);

}  // namespace orv_toolkit_winui
