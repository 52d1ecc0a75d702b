// Random arrivals of URLs kept in step with a plain model of the open-URL
// queue, the URL handlers, the pending deep-link slot and its hook, the
// captured URLs and the launch link: URLs of the app's scheme, of another
// scheme and of none, empty, huge and not UTF-8, posted from the UI thread
// and from others, before and after the main poster exists; handlers that
// take some of them; links stored, peeked and taken directly; capture
// switched on and off. After every turn the routed links, what each handler
// was offered, the slot, the captured URLs and the launch link are the
// model's.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "orv/base/panic.hpp"
#include "orv/core/nav/route_table.hpp"
#include "orv/core/shell/posters.hpp"
#include "orv/core/shell/tree_direct.hpp"
#include "orv/core/urls/deep_links.hpp"
#include "orv/core/urls/open_urls.hpp"
#include "orv/process/deep_link.hpp"
#include "orv/testing/fresh_process.hpp"
#include "orv/testing/log_capture.hpp"
#include "orv/testing/model_seeds.hpp"
#include "orv/testing/scoped_env.hpp"
#include "orv/testing/ui_loop.hpp"
#include "support/fresh_thread.hpp"

namespace orv_core::urls::deep_link_model {
namespace {

const std::vector<std::string> kPaths{"", "trip/1", "city/3?tab=2", "a%2Fb", "#h0", "x#h1", "\xC3\xA9t\xC3\xA9",
                                      "\xFF\xFE", "%zz", "a b"};
const std::vector<std::string> kSchemes{"travel://", "TRAVEL://", "orvtravel://", "https://", "mailto:",
                                        "", "", "file:///"};

// The state the process keeps for its whole life: the URL queue, the slot,
// and whether the hook and the main poster were installed.
struct ProcessModel {
  std::deque<std::string> queued;
  std::optional<std::string> slot;
  bool hook = false;
  bool poster = false;
};

bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += n;
  }
  return true;
}

class DeepLinkModel {
 public:
  DeepLinkModel(std::uint64_t seed, ProcessModel& process) : random_(seed), seed_(seed), p_(process) {}

  void run(int turns) {
    orv::testing::ScopedEnv env;
    scheme_ = pick({std::string(), std::string("travel"), std::string("orvtravel")});
    if (scheme_.empty()) {
      env.unset("ORV_APP_SCHEME");
      scheme_ = "travel";
    } else {
      env.set("ORV_APP_SCHEME", scheme_);
    }
    env.unset("ORV_DEEPLINK");
    orv::testing::LogCapture log;
    orv::testing::UiLoop loop;
    loop_ = &loop;
    shell::set_ui_loop_post({.post_main = [&loop](shell::OneShot call) { loop.post(std::move(call)); },
                             .post_delayed = [](std::uint32_t, shell::OneShot) {}});
    nav::set_url_router([this](std::string_view url) {
      routed_.emplace_back(url);
      return true;
    });
    for (int turn = 0; turn < turns && !::testing::Test::HasFailure(); ++turn) {
      step(env);
      compare(log, fmt::format("turn {}", turn));
    }
    run_loop();
    compare(log, "at the end");
    shell::clear_ui_loop_post();
    loop_ = nullptr;
  }

 private:
  enum class Task { drain, route };

  template <class T>
  T pick(std::initializer_list<T> items) {
    return *(items.begin() + random_() % items.size());
  }
  std::string url() {
    if (random_() % 40 == 0) return "travel://" + std::string(100000 + random_() % 1000, 'x');
    return kSchemes[random_() % kSchemes.size()] + kPaths[random_() % kPaths.size()];
  }

  // The app's own scheme comes off; another's is dropped with a warning; a
  // text without "://" is a path as it is.
  std::optional<std::string> link_of(const std::string& u) {
    const std::size_t sep = u.find("://");
    if (sep == std::string::npos) return u;
    if (!ascii_iequal(u.substr(0, sep), scheme_)) {
      ++warnings_;
      return std::nullopt;
    }
    return u.substr(sep + 3);
  }

  void model_set(const std::string& link) {
    if (link.empty()) return;
    p_.slot = link;
    if (p_.hook && p_.poster) tasks_.push_back(Task::route);
  }

  void model_post(const std::string& u) {
    if (u.empty()) return;
    p_.queued.push_back(u);
    if (p_.poster) tasks_.push_back(Task::drain);
  }

  void model_drain() {
    while (!p_.queued.empty()) {
      const std::string u = p_.queued.front();
      p_.queued.pop_front();
      bool taken = false;
      for (std::size_t k = handlers_.size(); k-- > 0;) {
        model_offered_.push_back(fmt::format("{}:{}", handlers_[k], u));
        if (u.find(fmt::format("#h{}", handlers_[k])) != std::string::npos) {
          taken = true;
          break;
        }
      }
      if (taken) continue;
      const std::optional<std::string> link = link_of(u);
      if (!link) continue;
      p_.hook = true;
      model_set(*link);
    }
  }

  void run_tasks() {
    while (!tasks_.empty()) {
      const Task task = tasks_.front();
      tasks_.pop_front();
      if (task == Task::drain) {
        model_drain();
      } else if (std::optional<std::string> link = std::exchange(p_.slot, std::nullopt)) {
        model_routed_.push_back(*link);
      }
    }
  }

  std::optional<std::string> model_launch(const std::optional<std::string>& env,
                                          const std::optional<std::string>& own) {
    if (env && !env->empty() && valid_utf8(*env)) {
      std::optional<std::string> path = link_of(*env);
      if (path && !path->empty()) return path;
    }
    if (p_.slot) return p_.slot->empty() ? std::nullopt : p_.slot;
    return own && !own->empty() ? own : std::nullopt;
  }

  void step(orv::testing::ScopedEnv& env) {
    switch (random_() % 11) {
      case 0:
      case 1: {
        const std::string u = url();
        post_open_url(u);
        model_post(u);
        break;
      }
      case 2: {
        const std::string u = url();
        std::thread([&] { post_open_url(u); }).join();
        model_post(u);
        break;
      }
      case 3:
        // The first seeds run before anything listens: URLs queue and
        // links wait in the slot for a poster that comes later.
        if (random_() % 4 == 0 && !p_.poster && seed_ > 2) {
          shell::install_main_poster();
          p_.poster = true;
        } else {
          drain_open_urls();
          model_drain();
        }
        break;
      case 4:
        run_loop();
        break;
      case 5: {
        const int k = next_handler_++;
        add_url_handler([this, k](std::string_view u) {
          offered_.push_back(fmt::format("{}:{}", k, u));
          return u.find(fmt::format("#h{}", k)) != std::string_view::npos;
        });
        handlers_.push_back(k);
        break;
      }
      case 6: {
        const std::string link = random_() % 3 == 0 ? std::string() : kPaths[random_() % kPaths.size()];
        orv_process::pending_deep_link_set(link);
        model_set(link);
        break;
      }
      case 7:
        if (random_() % 2 == 0) {
          ASSERT_EQ(orv_process::pending_deep_link_take(), std::exchange(p_.slot, std::nullopt));
        } else {
          ASSERT_EQ(orv_process::pending_deep_link_peek(), p_.slot);
        }
        break;
      case 8: {
        const std::uint8_t on = pick<std::uint8_t>({0, 1, 1, 2});
        shell::set_url_capture(on);
        captured_ = on == 1 ? std::optional<std::vector<std::string>>(std::in_place) : std::nullopt;
        break;
      }
      case 9: {
        const std::string u = url();
        if (captured_) {
          shell::open_external_url(u);
          captured_->push_back(u);
        } else {
          // No tree on this thread: the fault, and nothing captured.
          EXPECT_THROW(shell::open_external_url(u), orv::Panic);
        }
        break;
      }
      case 10: {
        std::optional<std::string> deeplink;
        if (random_() % 3 != 0) deeplink = url();
        if (deeplink) env.set("ORV_DEEPLINK", *deeplink); else env.unset("ORV_DEEPLINK");
        std::optional<std::string> own;
        if (random_() % 2 == 0) own = kPaths[random_() % kPaths.size()];
        nav::set_launch_link(own);
        const std::optional<std::string> want = model_launch(deeplink, own);
        ASSERT_EQ(launch_deep_link(), want)
            << "ORV_DEEPLINK " << deeplink.value_or("unset") << ", own " << own.value_or("none");
        break;
      }
    }
  }

  void run_loop() {
    loop_->run_until_idle();
    run_tasks();
  }

  void compare(orv::testing::LogCapture& log, const std::string& when) {
    SCOPED_TRACE(fmt::format("seed {}, {}", seed_, when));
    ASSERT_EQ(routed_, model_routed_);
    ASSERT_EQ(offered_, model_offered_);
    ASSERT_EQ(orv_process::pending_deep_link_peek(), p_.slot);
    ASSERT_EQ(shell::captured_urls(), captured_);
    ASSERT_EQ(log.messages("orv_core::urls").size(), static_cast<std::size_t>(warnings_));
  }

  std::mt19937_64 random_;
  std::uint64_t seed_;
  ProcessModel& p_;
  std::string scheme_;
  std::deque<Task> tasks_;
  std::vector<int> handlers_;
  int next_handler_ = 0;
  std::vector<std::string> offered_, model_offered_, routed_, model_routed_;
  std::optional<std::vector<std::string>> captured_;
  int warnings_ = 0;
  orv::testing::UiLoop* loop_ = nullptr;
};

// One process of its own: the hook and the main poster are installed once
// for the life of a process, and the first seeds run before either exists.
TEST(DeepLinkModel, RandomArrivalsReachTheHandlersTheSlotAndTheRouterAsTheModelSays) {
  orv::testing::in_fresh_process([] {
    ProcessModel process;
    orv::testing::for_each_model_seed_on_fresh_thread(
        1, 150, [&](std::uint64_t seed) { DeepLinkModel(seed, process).run(120); });
  });
}

}  // namespace
}  // namespace orv_core::urls::deep_link_model
