#include "orv/core/shield/shield.hpp"

#include <optional>
#include <vector>

#include "orv/base/borrow_cell.hpp"
#include "orv/core/shell/thread_record.hpp"
#include "orv/reactive/scope.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_core::shield {
namespace {

struct ShieldState {
  orv::BorrowCell<std::vector<std::uint64_t>> shields;
  std::optional<orv_reactive::Trigger> trigger;
  std::uint64_t next_id = 1;
};

ShieldState& state() { return shell::thread_record<ShieldState>(); }

// In the root scope, so it outlives every piece that reads it.
orv_reactive::Trigger trigger() {
  ShieldState& s = state();
  if (!s.trigger)
    s.trigger = orv_reactive::with_scope(orv_reactive::Scope::root(),
                                         [] { return orv_reactive::Trigger::create(); });
  return *s.trigger;
}

}  // namespace

bool shield_active() {
  trigger().track();
  return !state().shields.borrow()->empty();
}

std::uint64_t raise_shield() {
  const std::uint64_t id = state().next_id++;
  state().shields.borrow_mut()->push_back(id);
  trigger().notify();
  return id;
}

void lower_shield(std::uint64_t id) {
  if (std::erase(*state().shields.borrow_mut(), id) > 0) trigger().notify();
}

}  // namespace orv_core::shield
