#include "orv/process/ffi_guard.hpp"

#include <atomic>
#include <string>

#include "orv/base/log.hpp"

namespace orv_process {
namespace {

std::atomic<AfterPanicHook> after_panic_hook{nullptr};

// The fault's text: a framework fault or any std::exception gives what();
// a thrown text or string gives itself; anything else has no text.
std::string fault_message(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (const char* text) {
    return text ? text : "<non-string panic>";
  } catch (const std::string& text) {
    return text;
  } catch (...) {
    return "<non-string panic>";
  }
}

}  // namespace

void set_after_panic_hook(AfterPanicHook hook) {
  AfterPanicHook empty = nullptr;
  after_panic_hook.compare_exchange_strong(empty, hook, std::memory_order_acq_rel);
}

void detail::contain_fault(std::exception_ptr error) noexcept {
  try {
    ORV_LOG(orv::log::error, "orv_process::ffi_guard", "panic contained at an FFI boundary: {}",
            fault_message(error));
  } catch (...) {
    // A logger that fails must not carry the fault across the boundary.
  }
  if (AfterPanicHook hook = after_panic_hook.load(std::memory_order_acquire)) hook();
}

}  // namespace orv_process
