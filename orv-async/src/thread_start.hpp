#pragma once
// Starting the named, detached threads of the timer service and the pool.
// The starter is a seam: tests replace it to make a start fail.

#include <functional>
#include <string_view>

namespace orv_async {

using ThreadBody = std::move_only_function<void()>;
// Starts `body` on a new detached thread called `name` (at most 15 bytes);
// false when the system refuses a thread.
using ThreadStarter = std::function<bool(std::string_view name, ThreadBody body)>;

bool start_detached_thread(std::string_view name, ThreadBody body);

}  // namespace orv_async
