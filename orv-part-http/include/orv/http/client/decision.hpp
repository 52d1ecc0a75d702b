#pragma once
// Application decisions an exchange waits for (redirect hook), and the
// responder through which a handler answers, from any thread, once. An
// answer that does not come within the client's decision time-out counts as
// the default answer.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace orv_part_http::client {

class Exchange;

struct RedirectInfo {
  std::string from;    // the URL that answered with the redirect
  std::string to;      // the URL the redirect leads to
  std::string method;  // the current method's name
  std::uint16_t status = 0;
  std::uint32_t redirects = 0;  // redirects followed so far
};

enum class RedirectAnswer : std::uint8_t {
  Stop,    // the redirect response becomes the response
  Cancel,  // the exchange fails with Cancelled
  Follow,
};

class RedirectResponder {
 public:
  RedirectResponder(std::weak_ptr<Exchange> exchange, std::uint64_t decision)
      : exchange_(std::move(exchange)), decision_(decision) {}
  // Only the first answer of a decision counts; answers to an exchange that
  // has ended are ignored.
  void answer(RedirectAnswer answer) const;

 private:
  std::weak_ptr<Exchange> exchange_;
  std::uint64_t decision_;
};

using RedirectHook = std::function<void(const RedirectInfo&, RedirectResponder)>;

}  // namespace orv_part_http::client
