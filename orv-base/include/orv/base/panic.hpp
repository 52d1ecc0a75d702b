#pragma once
// Unrecoverable programming errors ("stops with a fault") throw orv::Panic with
// a fixed message. Guards at the native boundary, the event pump and posted
// work catch it; nothing else should.

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orv {

class Panic : public std::runtime_error {
 public:
  explicit Panic(std::string message) : std::runtime_error(std::move(message)) {}
};

[[noreturn]] void panic(std::string message);

// The message of a caught fault: what() of a std::exception, else `fallback`
// (guards name their own text for payloads that carry none).
std::string describe_exception(std::exception_ptr error, std::string_view fallback);

}  // namespace orv
