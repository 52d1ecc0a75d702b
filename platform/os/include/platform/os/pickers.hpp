#pragma once
// The system's file and folder pickers as a scripted, headless model: each
// pick is recorded, and its answer is the next one a test (or automation)
// queued, or waits until one is queued. A cancelled pick answers no paths.
// UI thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform_os {

struct PickRequest {
  enum class Kind { open_file, open_files, save_file, folder };
  Kind kind = Kind::open_file;
  std::vector<std::string> file_types;  // open: ".png", ... or "*"
  std::vector<std::pair<std::string, std::vector<std::string>>> choices;  // save: label and extensions
  std::string suggested_name;
  friend bool operator==(const PickRequest&, const PickRequest&) = default;
};

class PickOperation {
 public:
  // Ends the pick with no paths; nothing once it has answered.
  void cancel();
  bool done() const { return done_; }

 private:
  friend std::shared_ptr<PickOperation> start_pick(PickRequest, std::function<void(std::vector<std::string>)>);
  friend void answer(PickOperation&, std::vector<std::string>);
  std::function<void(std::vector<std::string>)> on_done_;
  bool done_ = false;
};

// Starts a pick; `on_done` runs once with the chosen paths (none when
// cancelled), possibly inside this call when an answer is queued already.
std::shared_ptr<PickOperation> start_pick(PickRequest request, std::function<void(std::vector<std::string>)> on_done);

namespace testing {
// The next pick answers these paths; an empty list is a cancel.
void push_picker_answer(std::vector<std::string> paths);
std::vector<PickRequest> picker_requests();
void reset_pickers();
}  // namespace testing

}  // namespace platform_os
