#include "single_instance.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

#include "callbacks.hpp"
#include "host.hpp"
#include "orv/base/log.hpp"
#include "orv/base/private_file.hpp"
#include "orv/base/url_scheme.hpp"
#include "orv/base/utf8.hpp"
#include "platform/os/single_instance.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

std::mutex instance_lock;
std::unique_ptr<platform_os::InstanceServer> instance_server;
// The server listens before the claim returns, and so before the UI thread
// has made the loop that forwarded lines are posted to. The server's thread
// waits for it rather than make it: the display starts on the UI thread,
// and one that cannot start must not end the process from another thread.
enum class LoopState { pending, made, failed } loop_state = LoopState::pending;
std::condition_variable loop_settled;

void settle_loop(LoopState state) {
  {
    std::lock_guard lock(instance_lock);
    loop_state = state;
  }
  loop_settled.notify_all();
}

constexpr const char* kNoAnswer = "orv-toolkit-winui: another instance holds the app id but did not answer\n";

// Every NUL-separated argument passed through `change`; the NULs stay.
template <class Change>
std::string each_argument(std::string_view arguments, Change change) {
  std::string changed;
  for (std::size_t start = 0;;) {
    const std::size_t nul = arguments.find('\0', start);
    changed += change(arguments.substr(start, nul - start));
    if (nul == std::string_view::npos) return changed;
    changed += '\0';
    start = nul + 1;
  }
}

// How long a forwarded line may wait for the UI thread to take it: less
// than a sender waits for its answer, so a busy instance says no in time.
constexpr auto kTakeWait = std::chrono::milliseconds(4000);
// How often the wait looks whether the sender is still there.
constexpr auto kSenderLook = std::chrono::milliseconds(50);

// On the server's thread: the forwarded line goes to the UI thread, where
// the main window comes to the front before the backend sees it. The sender
// hears that it was delivered only once the UI thread has taken it, as a
// sent window message is answered by the receiver's own loop: a line posted
// to a loop that has ended, or that stays busy, would otherwise be lost
// while the sender ends as if it had been handled. A sender that stops
// waiting first goes on by itself, so the line is then not taken either.
bool received(std::string payload, const platform_os::InstanceServer::SenderWaiting& waiting) {
  // Each argument repaired on its own, so the separating NULs survive.
  std::string repaired =
      each_argument(payload, [](std::string_view argument) { return orv::utf8::sanitize(argument); });
  enum class Turn { waiting, taken, abandoned };
  auto turn = std::make_shared<Turn>(Turn::waiting);
  {
    std::unique_lock lock(instance_lock);
    loop_settled.wait(lock, [] { return loop_state != LoopState::pending; });
    if (loop_state == LoopState::failed) return false;
  }
  // Outside the lock: the host is made and reset under a lock of its own,
  // which is taken before this one.
  host().loop->post([turn, payload = std::move(repaired)] {
    {
      std::lock_guard taking(instance_lock);
      // The sender was told no and goes on by itself: handling the line too
      // would open it twice.
      if (*turn == Turn::abandoned) return;
      *turn = Turn::taken;
    }
    loop_settled.notify_all();
    if (OrvHostWindow* main = host().main_record.get(); main && main->window) raise(main);
    if (OrvXamlForwardCallback forward = callbacks().forward) forward(payload.data(), int32_t(payload.size()));
  });
  std::unique_lock lock(instance_lock);
  const auto settled = [&] { return *turn == Turn::taken || loop_state != LoopState::made; };
  const auto give_up = std::chrono::steady_clock::now() + kTakeWait;
  while (!loop_settled.wait_for(lock, kSenderLook, settled) && std::chrono::steady_clock::now() < give_up &&
         waiting()) {
  }
  if (*turn == Turn::taken) return true;
  *turn = Turn::abandoned;
  return false;
}

// The running instance resolves a relative name against its own working
// directory, so a name of something here goes over as an absolute path. A
// name the open grammar takes as a file (`named_file`) goes over absolute
// even before the file exists.
std::string resolved_here(std::string argument, const std::string& here, bool named_file) {
  struct stat info {};
  if (here.empty() || argument.empty() || argument.starts_with('/') || orv::has_url_scheme(argument))
    return argument;
  if (!named_file && (argument.starts_with('-') || ::lstat(argument.c_str(), &info) != 0)) return argument;
  return here + (here.ends_with('/') ? "" : "/") + argument;
}

void refused(platform_os::FrameRefusal why) {
  ORV_LOG(orv::log::warn, "orv_toolkit_xaml_sys::shim", "a forwarded command line was refused: {}",
          platform_os::describe(why));
}

}  // namespace

std::expected<std::string, std::string> own_arguments() {
  // Arguments are only read to be forwarded, and a frame holds no more.
  auto line = orv::file::read_regular("/proc/self/cmdline", platform_os::kInstanceFrameLimit);
  if (!line) return std::unexpected(line.error().message);
  std::string text = std::move(*line);
  if (!text.empty() && text.back() == '\0') text.pop_back();
  const std::size_t first = text.find('\0');
  if (first == std::string::npos) return {};
  char buffer[PATH_MAX];
  const std::string here = ::getcwd(buffer, sizeof buffer) ? buffer : "";
  // What follows "--orv-open-file", and all that follows "--orv-open-files",
  // is a file name wherever the running instance reads it.
  enum class Next { any, operand, file } next = Next::any;
  bool rest_named = false;
  return each_argument(std::string_view(text).substr(first + 1), [&](std::string_view argument) {
    const bool named = rest_named || next == Next::file;
    if (next != Next::any || rest_named) {
      next = Next::any;
    } else if (argument == "--orv-open-file") {
      next = Next::file;
    } else if (argument == "--orv-open-url") {
      next = Next::operand;
    } else {
      rest_named = argument == "--orv-open-files";
    }
    return resolved_here(std::string(argument), here, named);
  });
}

int32_t claim_instance(const char* app_id) {
  if (!app_id || !*app_id) return 1;
  auto paths = platform_os::instance_paths(app_id);
  if (!paths) {
    ORV_LOG(orv::log::warn, "orv_toolkit_xaml_sys::shim", "no single-instance folder: {}", paths.error());
    return 1;
  }
  platform_os::InstanceClaim claim = platform_os::claim_instance(*paths, {geteuid(), received, refused});
  switch (claim.result) {
    case platform_os::InstanceClaim::Result::first: {
      std::unique_ptr<platform_os::InstanceServer> replaced;  // ends outside the lock
      {
        std::lock_guard lock(instance_lock);
        replaced = std::exchange(instance_server, std::move(claim.server));
      }
      try {
        host();
      } catch (...) {
        release_instance();
        throw;
      }
      settle_loop(LoopState::made);
      return 1;
    }
    case platform_os::InstanceClaim::Result::held: {
      // A command line that cannot be read whole is not handed over in part.
      auto arguments = own_arguments();
      if (!arguments)
        ORV_LOG(orv::log::warn, "orv_toolkit_xaml_sys::shim", "the command line cannot be forwarded: {}",
                arguments.error());
      if (arguments && platform_os::forward_to_instance(*paths, *arguments)) return 0;
      std::fputs(kNoAnswer, stderr);
      return 1;
    }
    case platform_os::InstanceClaim::Result::failed:
      ORV_LOG(orv::log::warn, "orv_toolkit_xaml_sys::shim", "single instance: {}", claim.message);
      return 1;
  }
  return 1;
}

void stop_taking_forwards() { settle_loop(LoopState::failed); }

void release_instance() {
  std::unique_ptr<platform_os::InstanceServer> server;
  {
    std::lock_guard lock(instance_lock);
    server = std::move(instance_server);
  }
  // A line still waiting for the loop is dropped, so the server can end.
  settle_loop(LoopState::failed);
  server.reset();
  settle_loop(LoopState::pending);
}

}  // namespace orv_toolkit_xaml_sys::shim
