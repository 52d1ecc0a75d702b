#include "platform/os/pickers.hpp"

#include <deque>

namespace platform_os {
namespace {

std::deque<std::vector<std::string>> queued_answers;
std::vector<std::weak_ptr<PickOperation>> waiting;
std::vector<PickRequest> requests;

}  // namespace

void answer(PickOperation& operation, std::vector<std::string> paths) {
  if (operation.done_) return;
  operation.done_ = true;
  auto on_done = std::move(operation.on_done_);
  if (on_done) on_done(std::move(paths));
}

void PickOperation::cancel() { answer(*this, {}); }

std::shared_ptr<PickOperation> start_pick(PickRequest request, std::function<void(std::vector<std::string>)> on_done) {
  requests.push_back(std::move(request));
  auto operation = std::make_shared<PickOperation>();
  operation->on_done_ = std::move(on_done);
  if (!queued_answers.empty()) {
    std::vector<std::string> paths = std::move(queued_answers.front());
    queued_answers.pop_front();
    answer(*operation, std::move(paths));
  } else {
    waiting.push_back(operation);
  }
  return operation;
}

namespace testing {

void push_picker_answer(std::vector<std::string> paths) {
  while (!waiting.empty()) {
    std::shared_ptr<PickOperation> next = waiting.front().lock();
    waiting.erase(waiting.begin());
    if (next && !next->done()) {
      answer(*next, std::move(paths));
      return;
    }
  }
  queued_answers.push_back(std::move(paths));
}

std::vector<PickRequest> picker_requests() { return requests; }

void reset_pickers() {
  queued_answers.clear();
  waiting.clear();
  requests.clear();
}

}  // namespace testing
}  // namespace platform_os
