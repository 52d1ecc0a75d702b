#include "platform/os/platform_error.hpp"

#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace platform_os {
namespace {

struct Armed {
  std::mutex mutex;
  std::map<std::string, std::pair<HResult, int>, std::less<>> failures;
  std::map<std::string, std::string, std::less<>> throws;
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

void testing::arm_throw(std::string call, std::string message) {
  std::lock_guard lock(armed().mutex);
  armed().throws[std::move(call)] = std::move(message);
}

void testing::disarm_all_failures() {
  std::lock_guard lock(armed().mutex);
  armed().failures.clear();
  armed().throws.clear();
}

std::optional<HResult> take_armed_failure(std::string_view call) {
  std::unique_lock lock(armed().mutex);
  if (auto thrown = armed().throws.find(call); thrown != armed().throws.end()) {
    std::runtime_error fault(thrown->second);
    armed().throws.erase(thrown);
    lock.unlock();
    throw fault;
  }
  auto found = armed().failures.find(call);
  if (found == armed().failures.end()) return std::nullopt;
  const HResult code = found->second.first;
  if (--found->second.second <= 0) armed().failures.erase(found);
  return code;
}

}  // namespace platform_os
