#include "platform/os/share.hpp"

#include <algorithm>
#include <map>
#include <mutex>

#include "orv/base/utf8.hpp"
#include "uri_scheme.hpp"

namespace platform_os {
namespace {

struct ShareModel {
  std::mutex mutex;
  std::optional<WindowHandle> active;
  std::map<WindowHandle, std::shared_ptr<ShareManager>> managers;
  std::vector<WindowHandle> shown;
};

ShareModel& model() {
  static ShareModel* state = new ShareModel();
  return *state;
}

thread_local bool runtime_ready = false;

PlatformError error_of(HResult code, std::string message) { return {code, std::move(message)}; }

}  // namespace

std::optional<WindowHandle> active_window() {
  std::lock_guard lock(model().mutex);
  return model().active;
}

bool runtime_initialized() { return runtime_ready; }
void initialize_runtime() { runtime_ready = true; }

std::expected<Uri, PlatformError> create_uri(std::string_view text) {
  const bool rest_ok = has_uri_scheme(text) && text.find(':') + 1 < text.size() &&
                       std::none_of(text.begin(), text.end(), [](char c) {
                         return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F;
                       });
  if (!rest_ok) return std::unexpected(error_of(kInvalidArgument, "the parameter is incorrect"));
  return Uri{std::string(text)};
}

HResult DataPackage::set_title(std::string title) {
  orv::utf8::make_valid(title);  // held in UTF-16, as the shell shows it
  title_ = std::move(title);
  return kOk;
}

HResult DataPackage::set_web_link(Uri link) {
  if (auto failure = take_armed_failure("DataPackage.SetWebLink")) return *failure;
  web_link_ = std::move(link);
  return kOk;
}

std::expected<DataPackage*, PlatformError> DataRequest::data() {
  if (auto failure = take_armed_failure("DataRequest.Data"))
    return std::unexpected(error_of(*failure, "the data package is not available"));
  return &package_;
}

ShareManager::Token ShareManager::add_data_requested(DataRequestedHandler handler) {
  std::lock_guard lock(mutex_);
  const Token token = next_token_++;
  handlers_.push_back({token, std::move(handler)});
  return token;
}

void ShareManager::remove_data_requested(Token token) {
  std::lock_guard lock(mutex_);
  std::erase_if(handlers_, [token](const Registration& r) { return r.token == token; });
}

std::size_t ShareManager::handler_count() const {
  std::lock_guard lock(mutex_);
  return handlers_.size();
}

std::expected<DataPackage, PlatformError> ShareManager::request_data() const {
  std::vector<DataRequestedHandler> handlers;
  {
    std::lock_guard lock(mutex_);
    for (const Registration& r : handlers_) handlers.push_back(r.handler);
  }
  DataPackage package;
  DataRequest request(package);
  for (const auto& handler : handlers) {
    if (const HResult result = handler(request); result < 0)
      return std::unexpected(error_of(result, "the data-requested handler failed"));
  }
  return package;
}

std::expected<std::shared_ptr<ShareManager>, PlatformError> DataTransferInterop::get_for_window(
    WindowHandle window) {
  if (auto failure = take_armed_failure("GetForWindow"))
    return std::unexpected(error_of(*failure, "no share manager for the window"));
  std::lock_guard lock(model().mutex);
  auto& manager = model().managers[window];
  if (!manager) manager = std::make_shared<ShareManager>();
  return manager;
}

HResult DataTransferInterop::show_share_ui_for_window(WindowHandle window) {
  if (auto failure = take_armed_failure("ShowShareUIForWindow")) return *failure;
  std::lock_guard lock(model().mutex);
  model().shown.push_back(window);
  return kOk;
}

std::expected<std::shared_ptr<DataTransferInterop>, PlatformError> activate_data_transfer_interop() {
  if (!runtime_initialized())
    return std::unexpected(error_of(kNotInitialized, "the runtime is not initialised"));
  if (auto failure = take_armed_failure("DataTransferManager.activate"))
    return std::unexpected(error_of(*failure, "class not registered"));
  return std::make_shared<DataTransferInterop>();
}

void testing::set_active_window(std::optional<WindowHandle> window) {
  std::lock_guard lock(model().mutex);
  model().active = window;
}

std::vector<WindowHandle> testing::shown_share_sheets() {
  std::lock_guard lock(model().mutex);
  return model().shown;
}

std::expected<DataPackage, PlatformError> testing::request_share_data(WindowHandle window) {
  std::shared_ptr<ShareManager> manager;
  {
    std::lock_guard lock(model().mutex);
    auto found = model().managers.find(window);
    if (found != model().managers.end()) manager = found->second;
  }
  if (!manager) return std::unexpected(error_of(kErrorHandle, "no share manager for the window"));
  return manager->request_data();
}

std::size_t testing::share_handler_count(WindowHandle window) {
  std::lock_guard lock(model().mutex);
  auto found = model().managers.find(window);
  return found == model().managers.end() ? 0 : found->second->handler_count();
}

void testing::reset_share_model() {
  {
    std::lock_guard lock(model().mutex);
    model().active.reset();
    model().managers.clear();
    model().shown.clear();
  }
  disarm_all_failures();
}

}  // namespace platform_os
