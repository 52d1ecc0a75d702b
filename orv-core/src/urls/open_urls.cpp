#include "orv/core/urls/open_urls.hpp"

#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "orv/core/shell/core_state.hpp"
#include "orv/core/urls/deep_links.hpp"
#include "orv/reactive/poster.hpp"

namespace orv_core::urls {
namespace {

struct UrlQueue {
  std::mutex mutex;
  std::deque<std::string> urls;
};

// Never destroyed: the automation server's thread may still post a URL
// while exit destroys static objects.
UrlQueue& queue() {
  static UrlQueue* const urls = new UrlQueue;
  return *urls;
}

std::optional<std::string> pop_url() {
  UrlQueue& q = queue();
  std::lock_guard lock(q.mutex);
  if (q.urls.empty()) return std::nullopt;
  std::string url = std::move(q.urls.front());
  q.urls.pop_front();
  return url;
}

orv::BorrowCell<std::vector<UrlHandler>>& handlers() { return shell::core_state().open_urls; }

}  // namespace

void post_open_url(std::string_view url) {
  if (url.empty()) return;
  {
    UrlQueue& q = queue();
    std::lock_guard lock(q.mutex);
    q.urls.emplace_back(url);
  }
  // Before the poster exists the URL waits for the drain window-ready posts.
  if (orv_reactive::main_poster_installed()) orv_reactive::post_to_main(drain_open_urls);
}

void drain_open_urls() {
  while (std::optional<std::string> url = pop_url()) {
    // Copied so that no borrow is held while handlers run.
    const std::vector<UrlHandler> offered(handlers().borrow()->rbegin(),
                                          handlers().borrow()->rend());
    bool handled = false;
    for (const UrlHandler& handler : offered) {
      if ((*handler)(*url)) {
        handled = true;
        break;
      }
    }
    // Nobody took it: it waits as the pending deep link, for navigation.
    if (!handled) park_unhandled_url(*url);
  }
}

void add_url_handler(std::function<bool(std::string_view url)> handler) {
  handlers().borrow_mut()->push_back(
      std::make_shared<const std::function<bool(std::string_view)>>(std::move(handler)));
}

}  // namespace orv_core::urls
