#pragma once
// Quantities the native side could not report: a step that found nothing
// else wrong succeeds and lists them under "unread".

#include <algorithm>
#include <string>
#include <vector>

#include "orv/json/array.hpp"
#include "orv/json/object.hpp"
#include "orv/script/outcome.hpp"

namespace orv_script::cases {

class Unread {
 public:
  void add(std::string name) {
    if (std::find(names_.begin(), names_.end(), name) == names_.end()) names_.push_back(std::move(name));
  }
  bool empty() const { return names_.empty(); }
  // Plain success when nothing went unread.
  StepOutcome outcome() const {
    if (names_.empty()) return success_outcome();
    return data_outcome(orv_json::Object{{"unread", orv_json::Array(names_.begin(), names_.end())}});
  }

 private:
  std::vector<std::string> names_;
};

// "{id}: {mismatches joined by "; "}".
inline std::string mismatch_message(const std::string& quoted_id, const std::vector<std::string>& mismatches) {
  std::string text = quoted_id + ": ";
  for (std::size_t i = 0; i < mismatches.size(); ++i) text += (i ? "; " : "") + mismatches[i];
  return text;
}

}  // namespace orv_script::cases
