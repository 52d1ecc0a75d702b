/*
 * Passes presentation requests to the backend, or holds them for a script, and brings each answer
 * to the future waiting for it. A request is filed per thread under a fresh id, together with a
 * slot shared with its future. An answer removes the entry, fills the slot and wakes the future,
 * whether it came from respond or from a backend event. Backend answers arrive only after
 * install_present_answers has registered the consumer.
 */
#include "orv/core/present/presentation.hpp"

#include <cstdlib>
#include <map>

#include "orv/base/borrow_cell.hpp"
#include "orv/base/scope_guard.hpp"
#include "orv/core/shell/event_payloads.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/core/shell/thread_record.hpp"
#include "orv/core/shell/tree_access.hpp"

namespace orv_core::present {

// Owned jointly by the future and the pending entry, so an answer can still be stored after the
// future is dropped, and read after the entry is erased.
struct AnswerSlot {
  orv::BorrowCell<std::optional<PresentAnswer>> answer;
  orv::BorrowCell<std::optional<orv_async::Waker>> waker;
};

namespace {

constexpr std::string_view kPresentationsInUse = "orv: the pending presentations are already in use";
constexpr std::string_view kSlotInUse = "orv: a presentation's answer slot is already in use";

// The flag records how this request was shown, which tells respond whether there is something on
// screen to dismiss.
struct PendingPresentation {
  PresentRequest request;
  std::shared_ptr<AnswerSlot> slot;
  bool shown_natively = false;
};

struct Presentations {
  // Ordered by id, and ids only grow: the last entry is the newest request.
  orv::BorrowCell<std::map<std::uint64_t, PendingPresentation>> pending;
  std::uint64_t next_request_id = 1;
  std::optional<DialogMode> mode;  // none: not read yet
};

Presentations& presentations() { return shell::thread_record<Presentations>(); }

// Removing the entry is what makes an id answerable once. The borrow ends on return, so callers
// can wake futures or call the backend without holding the map.
std::optional<PendingPresentation> take_pending(std::uint64_t id) {
  auto pending = presentations().pending.borrow_mut(kPresentationsInUse);
  const auto it = pending->find(id);
  if (it == pending->end()) return std::nullopt;
  PendingPresentation entry = std::move(it->second);
  pending->erase(it);
  return entry;
}

}  // namespace

PresentFuture::PresentFuture(std::uint64_t id, std::shared_ptr<AnswerSlot> slot)
    : id_(id), slot_(std::move(slot)) {}

// The answer is moved out, so it is given once and a finished future must not be polled again.
// While it is missing, each poll replaces the stored waker and only the latest one is woken.
orv_async::Poll<PresentAnswer> PresentFuture::poll(const orv_async::Waker& waker) {
  if (std::optional<PresentAnswer> answer = std::exchange(*slot_->answer.borrow_mut(kSlotInUse), std::nullopt))
    return std::move(*answer);
  *slot_->waker.borrow_mut(kSlotInUse) = waker;
  return orv_async::pending;
}

PresentFuture present(PresentRequest request) {
  Presentations& state = presentations();
  const std::uint64_t id = state.next_request_id++;
  const bool native = dialog_mode() == DialogMode::Native;
  auto slot = std::make_shared<AnswerSlot>();
  // Filed before the backend call, so that an answer arriving during the call finds its slot. The
  // request is copied here because the original is moved to the backend below.
  state.pending.borrow_mut(kPresentationsInUse)
      ->emplace(id, PendingPresentation{.request = request, .slot = slot, .shown_natively = native});
  if (native)
    shell::backend_call([&](tree::NodeOps& t) {
      // A request the backend failed to take has no one to answer it: left
      // pending, it would block mode changes and stand as the latest request.
      orv::ScopeExit forget([id] { take_pending(id); });
      t.present(id, tree::AnyValue::of(std::move(request)));
      forget.dismiss();
    });
  return PresentFuture(id, std::move(slot));
}

// An unknown id, such as a second answer to the same request, is ignored.
void deliver_present_answer(std::uint64_t id, PresentAnswer answer) {
  const std::optional<PendingPresentation> entry = take_pending(id);
  if (!entry) return;
  // A button the dialog does not have names no action: the dialog was
  // dismissed, so a wrong index can never take a destructive one.
  const auto* button = std::get_if<orv_spec::DialogAnswerButton>(&answer);
  const auto* dialog = std::get_if<orv_spec::DialogRequest>(&entry->request.value);
  // With two buttons, index 1 passes and index 2 becomes a dismissal. A dialog that lists no
  // buttons keeps the answer as given.
  if (button && dialog && !dialog->buttons.empty() && button->index >= dialog->buttons.size())
    answer = orv_spec::DialogDismissed{};
  *entry->slot->answer.borrow_mut(kSlotInUse) = std::move(answer);
  // The answer is already stored and both borrows have ended before the wake, so a poll made from
  // within it can use the slot.
  const std::optional<orv_async::Waker> waker =
      std::exchange(*entry->slot->waker.borrow_mut(kSlotInUse), std::nullopt);
  if (waker) waker->wake();
}

bool respond(std::uint64_t id, PresentAnswer answer) {
  // Empty means the id is not pending, while false means it is pending but was never shown by the
  // backend.
  std::optional<bool> shown_natively;
  {
    // This borrow must end before deliver_present_answer, which borrows the same map mutably.
    auto pending = presentations().pending.borrow(kPresentationsInUse);
    if (const auto it = pending->find(id); it != pending->end()) shown_natively = it->second.shown_natively;
  }
  if (!shown_natively) return false;
  deliver_present_answer(id, std::move(answer));
  // The script answered for the user: what the backend shows must go.
  if (*shown_natively) shell::backend_call([id](tree::NodeOps& t) { t.dismiss_presented(id); });
  return true;
}

// The environment is read on the first call of each thread unless set_dialog_mode came first with
// a value. Only the exact text "scripted" selects Scripted.
DialogMode dialog_mode() {
  std::optional<DialogMode>& mode = presentations().mode;
  if (!mode) {
    const char* value = std::getenv("ORV_TEST_DIALOGS");
    mode = value != nullptr && std::string_view(value) == "scripted" ? DialogMode::Scripted : DialogMode::Native;
  }
  return *mode;
}

// Setting the current mode again succeeds even with requests pending; only a real change is
// refused.
std::expected<void, std::string> set_dialog_mode(DialogMode mode) {
  if (mode != dialog_mode() && !presentations().pending.borrow(kPresentationsInUse)->empty())
    return std::unexpected(std::string("answer pending dialogs with respond before changing dialog_mode"));
  presentations().mode = mode;
  return {};
}

// Returns a copy and leaves the entry pending, so its id can then be passed to respond.
std::optional<std::pair<std::uint64_t, PresentRequest>> latest_presentation() {
  auto pending = presentations().pending.borrow(kPresentationsInUse);
  if (pending->empty()) return std::nullopt;
  const auto& [id, entry] = *pending->rbegin();
  return std::pair{id, entry.request};
}

std::optional<std::pair<std::uint64_t, PresentRequest>> oldest_presentation() {
  auto pending = presentations().pending.borrow(kPresentationsInUse);
  if (pending->empty()) return std::nullopt;
  const auto& [id, entry] = *pending->begin();
  return std::pair{id, entry.request};
}

void install_present_answers() {
  // A payload of another type is dropped without touching the pending requests.
  shell::set_event_consumer(shell::event_kind::presentation_response, [](BackendEvent& event) {
    if (PresentResponse* response = event.payload.get_if<PresentResponse>())
      deliver_present_answer(response->request_id, std::move(response->answer));
  });
}

}  // namespace orv_core::present
