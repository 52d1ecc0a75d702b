/*
 * Checks the queue behind post_open_url: a URL waits for the loop or drain_open_urls, then goes to
 * the handlers, newest first, until one claims it. An unclaimed URL becomes the pending deep link,
 * unless its scheme belongs to another application.
 */
#include "orv/core/urls/open_urls.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "orv/process/deep_link.hpp"
#include "support/fresh_thread.hpp"
#include "support/ui_loop_post.hpp"

namespace orv_core::urls {
namespace {

using orv_core::testing::on_fresh_thread;

TEST(OpenUrls, OneDrainDeliversEveryQueuedUrlToTheNewestHandlerFirst) {
  on_fresh_thread([] {
    orv::testing::UiLoop loop;
    auto posting = orv_core::testing::post_to(loop);
    std::vector<std::string> seen;
    // The comma operator records first and then yields true, so this handler claims whatever
    // reaches it.
    add_url_handler([&](std::string_view url) { return seen.push_back("old " + std::string(url)), true; });
    add_url_handler([&](std::string_view url) {
      seen.push_back("new " + std::string(url));
      return url.starts_with("a");
    });
    post_open_url("a://1");
    post_open_url("");
    post_open_url("b://2");
    EXPECT_TRUE(seen.empty()) << "delivered from the loop";
    loop.run_until_idle();
    EXPECT_EQ(seen, (std::vector<std::string>{"new a://1", "new b://2", "old b://2"}));
  });
}

TEST(OpenUrls, UnhandledUrlWaitsAsTheDeepLinkWithoutItsScheme) {
  ::unsetenv("ORV_APP_SCHEME");
  on_fresh_thread([] {
    orv::testing::UiLoop loop;
    auto posting = orv_core::testing::post_to(loop);
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {"travel://trip/3", "trip/3"},
        {"trip/4", "trip/4"},
        {"travel://b://c", "b://c"},
        // Another application's URL is not routed as one of this one's paths.
        {"https://host/x", std::nullopt},
    };
    for (const auto& [url, link] : cases) {
      post_open_url(url);
      drain_open_urls();
      // Taking also empties the slot, so the https row cannot pass or fail on the previous link.
      EXPECT_EQ(orv_process::pending_deep_link_take(), link) << url;
    }
  });
}

}  // namespace
}  // namespace orv_core::urls
