#include "orv/platform_windows/share.hpp"

#include <memory>
#include <optional>
#include <string>

#include "orv/base/panic.hpp"
#include "orv/process/ffi_guard.hpp"
#include "platform/os/share.hpp"

namespace orv_platform_windows {
namespace {

using platform_os::PlatformError;
using platform_os::ShareManager;

// The handler of the latest share on this thread, with the manager it is
// registered with.
struct ShareRegistration {
  struct Active {
    std::shared_ptr<ShareManager> manager;
    ShareManager::Token token;
  };
  std::optional<Active> active;
  ~ShareRegistration();
};

// Trivially destructible, so it can still be read while the thread's other
// locals are being destroyed.
thread_local bool registration_gone = false;
ShareRegistration::~ShareRegistration() { registration_gone = true; }

ShareRegistration& registration() {
  if (registration_gone) orv::panic("the share registration is used while its thread is ending");
  thread_local ShareRegistration registration;
  return registration;
}

std::unexpected<PlatformError> failure(PlatformError error) { return std::unexpected(std::move(error)); }

}  // namespace

std::expected<void, PlatformError> share_sheet_show(std::string_view link, std::string_view title) {
  if (!platform_os::runtime_initialized()) platform_os::initialize_runtime();
  auto interop = platform_os::activate_data_transfer_interop();
  if (!interop) return failure(interop.error());
  if (!*interop) return failure({platform_os::kNoObject, "the share facility gave no object"});

  const auto window = platform_os::active_window();
  if (!window) return failure({platform_os::kErrorHandle, "no window of the process is active"});

  auto manager = (*interop)->get_for_window(*window);
  if (!manager) return failure(manager.error());
  if (!*manager) return failure({platform_os::kNoObject, "the window has no share manager"});

  // Checked before the previous handler is removed: a bad link changes nothing.
  auto uri = platform_os::create_uri(link);
  if (!uri) return failure(uri.error());
  std::string shown_title(title.empty() ? link : title);

  ShareRegistration& current = registration();
  if (current.active) current.active->manager->remove_data_requested(current.active->token);
  const ShareManager::Token token = (*manager)->add_data_requested(
      [uri = *std::move(uri), shown_title = std::move(shown_title)](
          platform_os::DataRequest& request) -> platform_os::HResult {
        // The system calls this from its own code: a fault must not unwind there.
        return orv_process::ffi_guard(platform_os::kUnexpected, [&]() -> platform_os::HResult {
          auto package = request.data();
          if (!package) return package.error().code;
          if (auto result = (*package)->set_title(shown_title); result < 0) return result;
          return (*package)->set_web_link(uri);
        });
      });
  current.active = ShareRegistration::Active{*manager, token};

  if (const auto result = (*interop)->show_share_ui_for_window(*window); result < 0)
    return failure({result, "the share sheet could not be shown"});
  return {};
}

}  // namespace orv_platform_windows
