#include "single_instance.hpp"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include "callbacks.hpp"
#include "host.hpp"
#include "orv/base/log.hpp"
#include "orv/base/private_file.hpp"
#include "orv/base/utf8.hpp"
#include "platform/os/single_instance.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

std::mutex instance_lock;
std::unique_ptr<platform_os::InstanceServer> instance_server;

constexpr const char* kNoAnswer = "orv-toolkit-winui: another instance holds the app id but did not answer\n";

// On the server's thread: the forwarded line goes to the UI thread, where
// the main window comes to the front before the backend sees it.
void received(std::string payload) {
  // Each argument repaired on its own, so the separating NULs survive.
  std::string repaired;
  std::size_t start = 0;
  for (;;) {
    std::size_t nul = payload.find('\0', start);
    repaired += orv::utf8::sanitize(std::string_view(payload).substr(start, nul - start));
    if (nul == std::string::npos) break;
    repaired += '\0';
    start = nul + 1;
  }
  host().loop->post([payload = std::move(repaired)] {
    if (OrvHostWindow* main = host().main_record.get(); main && main->window) main->window->raise();
    if (OrvXamlForwardCallback forward = callbacks().forward) forward(payload.data(), int32_t(payload.size()));
  });
}

void refused(platform_os::FrameRefusal why) {
  ORV_LOG(orv::log::warn, "orv_toolkit_xaml_sys::shim", "a forwarded command line was refused: {}",
          platform_os::describe(why));
}

}  // namespace

std::string own_arguments() {
  // Arguments are only read to be forwarded, and a frame holds no more.
  auto line = orv::file::read_regular("/proc/self/cmdline", platform_os::kInstanceFrameLimit);
  if (!line) return {};
  std::string text = std::move(*line);
  if (!text.empty() && text.back() == '\0') text.pop_back();
  std::size_t first = text.find('\0');
  return first == std::string::npos ? std::string() : text.substr(first + 1);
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
      std::lock_guard lock(instance_lock);
      instance_server = std::move(claim.server);
      return 1;
    }
    case platform_os::InstanceClaim::Result::held:
      if (platform_os::forward_to_instance(*paths, own_arguments())) return 0;
      std::fputs(kNoAnswer, stderr);
      return 1;
    case platform_os::InstanceClaim::Result::failed:
      ORV_LOG(orv::log::warn, "orv_toolkit_xaml_sys::shim", "single instance: {}", claim.message);
      return 1;
  }
  return 1;
}

void release_instance() {
  std::unique_ptr<platform_os::InstanceServer> server;
  {
    std::lock_guard lock(instance_lock);
    server = std::move(instance_server);
  }
}

}  // namespace orv_toolkit_xaml_sys::shim
