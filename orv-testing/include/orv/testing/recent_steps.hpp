#pragma once
// The last steps a model test took, for the message of a check that fails:
// a random run's failure is read from the few steps that led to it.

#include <cstddef>
#include <deque>
#include <string>
#include <utility>

namespace orv::testing {

class RecentSteps {
 public:
  explicit RecentSteps(std::size_t kept = 24) : kept_(kept) {}

  void clear() { steps_.clear(); }
  void note(std::string step) {
    if (steps_.size() == kept_) steps_.pop_front();
    steps_.push_back(std::move(step));
  }
  // The steps kept, oldest first, one a line.
  std::string text() const {
    std::string out;
    for (const std::string& step : steps_) out += step + "\n";
    return out;
  }

 private:
  std::size_t kept_;
  std::deque<std::string> steps_;
};

}  // namespace orv::testing
