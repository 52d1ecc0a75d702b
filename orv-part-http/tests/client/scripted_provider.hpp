#pragma once
// A credential provider whose answers a test scripts, and which writes
// down every request it was asked.

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "orv/http/client/credentials.hpp"

namespace orv_part_http::client::testing {

class ScriptedProvider final : public CredentialProvider {
 public:
  // None: the provider never answers (the answer callback is kept).
  using Reply = std::function<std::optional<Credentials>(const CredentialRequest&)>;
  explicit ScriptedProvider(Reply reply) : reply_(std::move(reply)) {}

  void request_credentials(const CredentialRequest& request, CredentialAnswer answer) override {
    {
      std::lock_guard lock(mutex_);
      asked_.push_back(request);
      held_.push_back(answer);
    }
    if (auto credentials = reply_(request)) answer(std::move(*credentials));
  }
  std::vector<CredentialRequest> asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  Reply reply_;
  mutable std::mutex mutex_;
  std::vector<CredentialRequest> asked_;
  std::vector<CredentialAnswer> held_;
};

inline ScriptedProvider::Reply always(Credentials credentials) {
  return [credentials](const CredentialRequest&) { return std::optional(credentials); };
}

}  // namespace orv_part_http::client::testing
