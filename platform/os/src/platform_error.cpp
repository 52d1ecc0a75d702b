#include "platform/os/platform_error.hpp"

#include <map>
#include <mutex>
#include <utility>

namespace platform_os {
namespace {

struct Armed {
  std::mutex mutex;
  std::map<std::string, std::pair<HResult, int>, std::less<>> failures;
};

Armed& armed() {
  static Armed* state = new Armed();
  return *state;
}

}  // namespace

void testing::arm_failure(std::string call, HResult code, int times) {
  std::lock_guard lock(armed().mutex);
  armed().failures[std::move(call)] = {code, times};
}

void testing::disarm_all_failures() {
  std::lock_guard lock(armed().mutex);
  armed().failures.clear();
}

std::optional<HResult> take_armed_failure(std::string_view call) {
  std::lock_guard lock(armed().mutex);
  auto found = armed().failures.find(call);
  if (found == armed().failures.end()) return std::nullopt;
  const HResult code = found->second.first;
  if (--found->second.second <= 0) armed().failures.erase(found);
  return code;
}

}  // namespace platform_os
