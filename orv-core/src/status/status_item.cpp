#include "orv/core/status/status_item.hpp"

#include <map>
#include <vector>

#include "orv/base/borrow_cell.hpp"
#include "orv/core/shell/event_payloads.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/core/shell/thread_record.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/tree/any_value.hpp"
#include "orv/core/windows/window_registry.hpp"

namespace orv_core::status {
namespace {

constexpr std::uint8_t kNothingSent = 2;

struct StatusState {
  orv::BorrowCell<std::vector<tree::AnyValue>> status_items;
  orv::BorrowCell<std::map<std::uint64_t, std::size_t>> status_index;
  std::uint64_t next_status_id = 1;
  KeepRunning keep_running = KeepRunning::Auto;
  std::uint8_t keep_running_sent = kNothingSent;
};

StatusState& state() { return shell::thread_record<StatusState>(); }

}  // namespace

KeepRunning keep_running_policy() { return state().keep_running; }
void set_keep_running_policy(KeepRunning policy) { state().keep_running = policy; }
std::size_t status_item_count() { return state().status_items.borrow()->size(); }

bool keeps_running() {
  switch (keep_running_policy()) {
    case KeepRunning::Always: return true;
    case KeepRunning::Auto: return status_item_count() > 0;
    case KeepRunning::Never: return false;
  }
  return false;
}

void apply_keep_running() {
  StatusState& s = state();
  s.keep_running_sent = kNothingSent;
  // Only a reason to stay alive is sent; without one the backend's default
  // (end with the last window) holds.
  if (!keeps_running()) return;
  s.keep_running_sent = 1;
  if (shell::tree_installed()) shell::backend_set_keep_running(true);
}

std::optional<bool> keep_running_sent() {
  const std::uint8_t sent = state().keep_running_sent;
  if (sent == kNothingSent) return std::nullopt;
  return sent == 1;
}

void status_item_command(std::uint8_t kind, std::uint64_t action_id) {
  if (kind == kQuitCommand) {
    windows::quit_from_status_item();
    return;
  }
  // The same path as a menu command: the pump hands it to the menu dispatch.
  BackendEvent event;
  event.kind = shell::event_kind::menu_action;
  event.payload = tree::AnyValue::of(action_id);
  shell::queue_backend_event(std::move(event));
  shell::pump_events();
}

}  // namespace orv_core::status
