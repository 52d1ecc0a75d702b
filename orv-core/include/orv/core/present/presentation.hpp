#pragma once
// Presentations: dialogs, prompts and file pickers that wait for an answer.
// A request is pending from the moment it is made until an answer arrives,
// from the backend (native mode: the user answered) or from respond (an
// automation script answered; in scripted mode nothing is shown at all).
// The requester awaits a PresentFuture on a UI-thread task.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "orv/async/waker.hpp"
#include "orv/spec/presentation_text.hpp"

namespace orv_core::present {

using orv_spec::PresentRequest;
// Index (a button), Text, Paths or Cancelled, in that order.
using PresentAnswer = orv_spec::DialogAnswer;

// The payload of backend event 38: the backend's answer to a request.
struct PresentResponse {
  std::uint64_t request_id = 0;
  PresentAnswer answer;
};

enum class DialogMode : std::uint8_t { Native = 0, Scripted = 1 };

// Shared by a pending presentation and the task that waits for it.
struct AnswerSlot;

// Ready once an answer was delivered; the answer is taken by that poll.
class PresentFuture {
 public:
  explicit PresentFuture(std::uint64_t id, std::shared_ptr<AnswerSlot> slot);
  orv_async::Poll<PresentAnswer> poll(const orv_async::Waker& waker);
  std::uint64_t request_id() const { return id_; }

 private:
  std::uint64_t id_;
  std::shared_ptr<AnswerSlot> slot_;
};

// Makes the request pending under the next id (from 1); in native mode the
// backend shows it (NodeOps::present).
PresentFuture present(PresentRequest request);

// Ends the pending request `id` with `answer`, waking its task; an answer
// for no pending request is dropped.
void deliver_present_answer(std::uint64_t id, PresentAnswer answer);
// As an automation script answers: false when `id` is not pending. A
// request the backend shows is dismissed there once answered.
bool respond(std::uint64_t id, PresentAnswer answer);

// ORV_TEST_DIALOGS exactly "scripted" selects scripted mode; read once per
// thread, on first use.
DialogMode dialog_mode();
// Refused while requests are pending, unless the mode stays the same.
std::expected<void, std::string> set_dialog_mode(DialogMode mode);

// The newest pending request, or none.
std::optional<std::pair<std::uint64_t, PresentRequest>> latest_presentation();
// The longest-waiting pending request (the lowest id), or none: the one an
// automation script answers first.
std::optional<std::pair<std::uint64_t, PresentRequest>> oldest_presentation();

// Makes backend event 38 deliver its answer.
void install_present_answers();

}  // namespace orv_core::present
