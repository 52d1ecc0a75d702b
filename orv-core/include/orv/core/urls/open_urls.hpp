#pragma once
// URLs the application is asked to open arrive from any thread (the
// environment at start-up, the command line, automation); they wait in one
// process-wide queue until the UI thread drains it, offering each URL to the
// application's URL handlers, newest first.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace orv_core::urls {

// Answers true when it handled the URL.
using UrlHandler = std::shared_ptr<const std::function<bool(std::string_view url)>>;

// Any thread. Queues a copy (an empty text is dropped) and, once the main
// poster exists, posts a drain.
void post_open_url(std::string_view url);
// UI thread. Delivers every URL queued before or during the drain, in order.
void drain_open_urls();
// The handlers of this thread, consulted newest first.
void add_url_handler(std::function<bool(std::string_view url)> handler);

}  // namespace orv_core::urls
