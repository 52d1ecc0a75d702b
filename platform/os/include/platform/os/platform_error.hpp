#pragma once
// Errors of the stand-in platform calls: the status code a Windows call
// would give (the values the framework tests for are fixed) and a message.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform_os {

using HResult = std::int32_t;

inline constexpr HResult kOk = 0;
inline constexpr HResult kErrorHandle = static_cast<HResult>(0x80070006);      // no window
inline constexpr HResult kInvalidArgument = static_cast<HResult>(0x80070057);  // bad URI
inline constexpr HResult kClassNotRegistered = static_cast<HResult>(0x80040154);
inline constexpr HResult kNotInitialized = static_cast<HResult>(0x800401F0);  // runtime not set up
inline constexpr HResult kNoObject = static_cast<HResult>(0x80004003);  // success without an object
inline constexpr HResult kUnexpected = static_cast<HResult>(0x8000FFFF);  // a fault in a callback

struct PlatformError {
  HResult code;
  std::string message;
  friend bool operator==(const PlatformError&, const PlatformError&) = default;
};

namespace testing {
// Makes the next `times` calls of the named platform call fail with `code`
// ("DataTransferManager.activate", "GetForWindow", "ShowShareUIForWindow",
// "DataRequest.Data", "DataPackage.SetWebLink").
void arm_failure(std::string call, HResult code, int times = 1);
// Makes the next call of the named platform call throw std::runtime_error
// with `message`, as a language projection does for a failed call.
void arm_throw(std::string call, std::string message);
void disarm_all_failures();
}  // namespace testing

// The armed failure of `call`, if any, used up by this call; throws when a
// throw is armed for it.
std::optional<HResult> take_armed_failure(std::string_view call);

}  // namespace platform_os
