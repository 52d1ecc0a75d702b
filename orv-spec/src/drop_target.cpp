/*
 * Answers drags that move over, leave or drop on a target. Moves and drops both go through decide,
 * which yields one operation or kNoDropOperation, and the shared hovering flag turns a run of
 * moves into a single enter and a single leave. Handlers run inside contained, so one that throws
 * yields a fallback answer.
 */
#include "orv/spec/drop_target.hpp"

#include <algorithm>
#include <utility>

#include "orv/base/log.hpp"
#include "orv/base/panic.hpp"

namespace orv_spec {
namespace {

// Handlers run on behalf of the native side, which must never see a fault
// unwind into it: a fault is logged and the caller's default answered.
template <class Result, class Call>
Result contained(Result fallback, Call&& call) {
  try {
    return call();
  } catch (...) {
    ORV_LOG(orv::log::error, "orv_process::ffi_guard", "panic contained at an FFI boundary: {}",
            orv::describe_exception(std::current_exception(), "<non-string panic>"));
    return fallback;
  }
}

}  // namespace

std::uint8_t DropTarget::decide(const DragInfo& info) const {
  std::uint8_t candidate = kNoDropOperation;
  // An accept handler replaces the type list altogether; the list counts only when there is none.
  if (accept) {
    candidate = contained<std::uint8_t>(kNoDropOperation, [&] { return (*accept)(info); });
  } else {
    const bool offered = std::any_of(accepted_types.begin(), accepted_types.end(), [&](const std::string& type) {
      return std::find(info.offered_types.begin(), info.offered_types.end(), type) != info.offered_types.end();
    });
    if (offered) candidate = kDefaultDropOperation;
  }
  const auto& allowed = info.allowed_operations;
  // The source has the last word: even an operation chosen by the accept handler is refused unless
  // it is allowed.
  if (candidate == kNoDropOperation || std::find(allowed.begin(), allowed.end(), candidate) == allowed.end())
    return kNoDropOperation;
  return candidate;
}

void DropTarget::end_hover() const {
  // The flag is cleared before the handler runs, so leave is not repeated even if it throws.
  const bool was_hovering = std::exchange(*hovering, false);
  if (was_hovering && leave) contained(0, [&] { return (*leave)(), 0; });
}

std::uint8_t DropTarget::on_drag_over(const DragInfo& info) const {
  const std::uint8_t operation = decide(info);
  if (operation == kNoDropOperation) {
    end_hover();
    return kNoDropOperation;
  }
  const bool was_hovering = std::exchange(*hovering, true);
  if (!was_hovering && enter) contained(0, [&] { return (*enter)(info), 0; });
  return operation;
}

void DropTarget::on_drag_leave() const { end_hover(); }

std::uint8_t DropTarget::on_drop(DragInfo info, DragPayload payload) const {
  // Decided afresh, not taken from the last move.
  const std::uint8_t operation = decide(info);
  if (operation == kNoDropOperation) {
    end_hover();
    return kNoDropOperation;
  }
  std::uint8_t taken = kNoDropOperation;
  if (on_drop_handler) {
    DropEvent event{std::move(payload), info.x, info.y, info.flags, operation};
    // The handler's own answer is returned, which may differ from the operation offered to it.
    taken = contained<std::uint8_t>(kNoDropOperation, [&] { return (*on_drop_handler)(std::move(event)); });
  }
  end_hover();
  return taken;
}

}  // namespace orv_spec
