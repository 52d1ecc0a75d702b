/*
 * Queues the files and URLs the program is asked to open and hands them to a handler, one batch at
 * a time in order of arrival. apply_open_args_grammar picks them out of an argument list, and
 * post_opened_files queues them and, once a main poster exists, posts a delivery. The queue is
 * shared by all threads under a mutex, while the handler slot belongs to one thread, so delivery
 * works only on a thread that has set a handler.
 */
#include "orv/core/documents/opened_files.hpp"

#include <sys/stat.h>

#include <atomic>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>

#include "orv/base/borrow_cell.hpp"
#include "orv/core/shell/main_tasks.hpp"
#include "orv/core/urls/deep_links.hpp"
#include "orv/reactive/poster.hpp"

namespace orv_core::documents {
namespace {

// The mutex guards the batches, and no batch in the queue is empty, because post_opened_files
// drops empty lists.
struct PendingFiles {
  std::mutex mutex;
  std::deque<ArgumentList> batches;
};

// Never destroyed: another thread may still post files while exit destroys
// static objects.
PendingFiles& pending() {
  static PendingFiles* const files = new PendingFiles;
  return *files;
}

using SharedHandler = std::shared_ptr<const OpenedFilesHandler>;

orv::BorrowCell<SharedHandler>& handler_slot() {
  thread_local orv::BorrowCell<SharedHandler> handler;
  return handler;
}

// Not a directory or a symbolic link; unreadable attributes count as absent.
bool is_existing_regular_file(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<ArgumentList> take_front_batch() {
  std::lock_guard lock(pending().mutex);
  if (pending().batches.empty()) return std::nullopt;
  ArgumentList batch = std::move(pending().batches.front());
  pending().batches.pop_front();
  return batch;
}

// The kernel ends each argument with a NUL, so "app\0a\0\0b\0" gives "a", "" and "b" once the
// program name is gone. An unreadable file gives an empty list.
ArgumentList read_own_arguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string all{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  ArgumentList arguments;
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    arguments.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  if (!arguments.empty()) arguments.erase(arguments.begin());  // the program name
  return arguments;
}

}  // namespace

ArgumentList apply_open_args_grammar(const ArgumentList& arguments) {
  ArgumentList result;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool has_next = i + 1 < arguments.size();
    if (argument == "--orv-open-url" || argument == "--orv-open-file") {
      // The increment consumes the value, so it is not judged again as a bare argument. An option
      // with nothing after it is ignored.
      if (has_next) result.push_back(arguments[++i]);
    } else if (argument == "--orv-open-files") {
      result.insert(result.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                    arguments.end());
      break;
    } else if (!argument.starts_with('-') &&
               (argument.find("://") != std::string::npos || is_existing_regular_file(argument))) {
      result.push_back(argument);
    }
  }
  return result;
}

ArgumentList collect_open_args() {
  static std::atomic<bool> collected{false};
  // The exchange lets exactly one call through, even when threads race; later calls get an empty
  // list.
  if (collected.exchange(true)) return {};
  return apply_open_args_grammar(read_own_arguments());
}

void post_opened_files(ArgumentList list) {
  ArgumentList paths = urls::split_launch_arguments(std::move(list));
  if (paths.empty()) return;
  {
    std::lock_guard lock(pending().mutex);
    pending().batches.push_back(std::move(paths));
  }
  // Before the poster exists the batch waits for a later delivery.
  if (orv_reactive::main_poster_installed()) orv_reactive::post_to_main(deliver_opened_files);
}

void deliver_opened_files() {
  while (true) {
    // Read anew for each batch, so a handler that replaces itself takes effect from the next one,
    // while this copy keeps the running one alive.
    const SharedHandler handler = *handler_slot().borrow();
    // Checked before a batch is taken, as a batch removed without a handler would be lost.
    if (!handler) return;
    std::optional<ArgumentList> batch = take_front_batch();
    if (!batch) return;
    // Called with neither the lock nor the slot held: it may post files itself.
    shell::call_in_batch([&] { (*handler)(*batch); });
  }
}

void set_opened_files_handler(OpenedFilesHandler handler) {
  *handler_slot().borrow_mut() =
      handler ? std::make_shared<const OpenedFilesHandler>(std::move(handler)) : nullptr;
  // Batches that arrived before the handler are delivered here, before this function returns.
  // After an empty handler they stay queued.
  deliver_opened_files();
}

// The window is raised even when the arguments hold nothing to open.
void handle_forwarded_args(const ArgumentList& arguments,
                           const std::function<void()>& raise_window) {
  post_opened_files(apply_open_args_grammar(arguments));
  if (raise_window) raise_window();
}

// Returns a copy and leaves the queue as it is.
std::vector<ArgumentList> pending_opened_files() {
  std::lock_guard lock(pending().mutex);
  return {pending().batches.begin(), pending().batches.end()};
}

}  // namespace orv_core::documents
