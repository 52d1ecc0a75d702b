#pragma once
// Application decisions an exchange waits for (redirect hook, trust check,
// credential provider), and the responder through which a handler answers,
// from any thread, once. An answer that does not come within the client's
// decision time-out counts as the default answer.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "orv/http/client/reader.hpp"

namespace orv_part_http::client {

class Exchange;

// Answers one decision of one exchange. Only the first answer of a decision
// counts; answers to an exchange that has ended are ignored.
template <typename Answer>
class DecisionResponder {
 public:
  DecisionResponder(std::weak_ptr<Exchange> exchange, std::uint64_t decision)
      : exchange_(std::move(exchange)), decision_(decision) {}
  void answer(Answer answer) const;

 private:
  std::weak_ptr<Exchange> exchange_;
  std::uint64_t decision_;
};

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
  Follow,  // also the answer when none comes in time
};

using RedirectResponder = DecisionResponder<RedirectAnswer>;
using RedirectHook = std::function<void(const RedirectInfo&, RedirectResponder)>;

// A server's certificate chain that a transport lets the client judge, and
// no pinned key decided on.
struct TrustRequest {
  std::string host;
  std::vector<Bytes> chain;  // DER certificates, leaf first
};

enum class TrustAnswer : std::uint8_t {
  Accept,
  Reject,
  NoOpinion,  // the transport's own verdict stands; also when no answer comes in time
};

using TrustResponder = DecisionResponder<TrustAnswer>;

class TrustCheck {
 public:
  virtual ~TrustCheck() = default;
  virtual void check_chain(const TrustRequest& request, TrustResponder responder) = 0;
};

extern template class DecisionResponder<RedirectAnswer>;
extern template class DecisionResponder<TrustAnswer>;

}  // namespace orv_part_http::client
