#pragma once
// The system share facility as a recorded, headless model. Per window there
// is one share manager; code registers a data-requested handler with it and
// asks for the share sheet. Nothing is shown: the model records each sheet,
// and a test (or automation) plays the user picking a target with
// request_share_data, which calls the window's handlers for the package.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/platform_error.hpp"

namespace platform_os {

using WindowHandle = std::uintptr_t;

// The window that has the focus, if the process has one.
std::optional<WindowHandle> active_window();

// The runtime must be set up on a thread before its classes can be activated.
bool runtime_initialized();
void initialize_runtime();

struct Uri {
  std::string text;
  friend bool operator==(const Uri&, const Uri&) = default;
};
// An absolute URI: a scheme (a letter, then letters, digits, "+", "-", "."),
// ":" and at least one more character; no white space or control characters.
std::expected<Uri, PlatformError> create_uri(std::string_view text);

// What a share target receives.
class DataPackage {
 public:
  HResult set_title(std::string title);
  HResult set_web_link(Uri link);
  const std::optional<std::string>& title() const { return title_; }
  const std::optional<Uri>& web_link() const { return web_link_; }

 private:
  std::optional<std::string> title_;
  std::optional<Uri> web_link_;
};

class DataRequest {
 public:
  explicit DataRequest(DataPackage& package) : package_(package) {}
  std::expected<DataPackage*, PlatformError> data();

 private:
  DataPackage& package_;
};

// Called when the user picks a target; its result is the first failing
// call's code, or kOk. It may be called on any thread.
using DataRequestedHandler = std::function<HResult(DataRequest& request)>;

class ShareManager {
 public:
  using Token = std::int64_t;
  Token add_data_requested(DataRequestedHandler handler);
  void remove_data_requested(Token token);
  std::size_t handler_count() const;
  // Calls every registered handler with one new package.
  std::expected<DataPackage, PlatformError> request_data() const;

 private:
  struct Registration {
    Token token;
    DataRequestedHandler handler;
  };
  mutable std::mutex mutex_;
  std::vector<Registration> handlers_;
  Token next_token_ = 1;
};

// The desktop interop entry of the share facility, which works per window.
class DataTransferInterop {
 public:
  std::expected<std::shared_ptr<ShareManager>, PlatformError> get_for_window(WindowHandle window);
  HResult show_share_ui_for_window(WindowHandle window);
};

std::expected<std::shared_ptr<DataTransferInterop>, PlatformError> activate_data_transfer_interop();

namespace testing {
void set_active_window(std::optional<WindowHandle> window);
// Windows for which a sheet was shown, in order.
std::vector<WindowHandle> shown_share_sheets();
// The user picks a target in the sheet of `window`.
std::expected<DataPackage, PlatformError> request_share_data(WindowHandle window);
std::size_t share_handler_count(WindowHandle window);
// Forgets windows, managers, sheets and armed failures.
void reset_share_model();
}  // namespace testing

}  // namespace platform_os
