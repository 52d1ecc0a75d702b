#pragma once
// Files and links the application is started with, or that a second
// instance forwards: links go to the open-URL queue, file paths wait in one
// process-wide queue of batches until the UI thread's opened-files handler
// takes them, batch by batch, in arrival order.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orv_core::documents {

using ArgumentList = std::vector<std::string>;
using OpenedFilesHandler = std::function<void(const ArgumentList& batch)>;

// The argument grammar, left to right:
//   "--orv-open-url" X   X (whatever it is)
//   "--orv-open-files"   every remaining argument, unchecked
//   "--orv-open-file" X  X
//   a plain argument     when it contains "://" or names an existing regular file
// Everything else, other options included, is dropped.
ArgumentList apply_open_args_grammar(const ArgumentList& arguments);
// The process's own arguments through the grammar on the first call; an
// empty list on every later call.
ArgumentList collect_open_args();

// Any thread. Posts the links, queues the paths as one batch and, once the
// main poster exists, posts their delivery.
void post_opened_files(ArgumentList list);
// UI thread. Hands queued batches to the handler while one is installed.
void deliver_opened_files();
// Installs the handler (none clears it) and delivers what already waits.
void set_opened_files_handler(OpenedFilesHandler handler);
// A second instance's command line: every element through the grammar, the
// result posted, then the front window raised by `raise_window`.
void handle_forwarded_args(const ArgumentList& arguments,
                           const std::function<void()>& raise_window);

// The batches waiting, for inspection; nothing is taken.
std::vector<ArgumentList> pending_opened_files();

}  // namespace orv_core::documents
