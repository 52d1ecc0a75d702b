/*
 * Keeps a process-wide count of pending failures per name: arming sets it, and each query that
 * finds one uses it up. Every access holds the one mutex.
 */
#include "orv/ui/failure.hpp"

#include <map>
#include <mutex>
#include <string>

#include "failure_store.hpp"

namespace orv_ui {
namespace {

std::mutex& failures_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<std::string, int, std::less<>>& armed() {
  static std::map<std::string, int, std::less<>> failures;
  return failures;
}

}  // namespace

bool should_fail(std::string_view name) {
  std::lock_guard lock(failures_mutex());
  auto it = armed().find(name);
  if (it == armed().end()) return false;
  // Armed with 2, the first call leaves 1, the second reaches 0 and erases the entry, both
  // returning true; the third returns false.
  if (--it->second <= 0) armed().erase(it);
  return true;
}

void arm_failure_count(std::string_view name, int count) {
  std::lock_guard lock(failures_mutex());
  if (count <= 0) {
    if (auto it = armed().find(name); it != armed().end()) armed().erase(it);
    return;
  }
  armed()[std::string(name)] = count;
}

void clear_failures() {
  std::lock_guard lock(failures_mutex());
  armed().clear();
}

}  // namespace orv_ui
