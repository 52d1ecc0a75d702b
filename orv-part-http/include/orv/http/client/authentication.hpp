#pragma once
// Answering a 401 or 407: the Basic, Bearer and Digest header values, the
// rewritten request that carries one, and what is remembered afterwards.
//
//   auto challenges = response_challenges(head.headers, status == 407);
//   auto challenge = choose_challenge(challenges, capabilities);   // none: deliver
//   ... credentials from the cache or the provider ...
//   auto step = authenticate(request, *challenge, credential_request, url, credentials);

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "orv/http/client/challenge.hpp"
#include "orv/http/client/credentials.hpp"
#include "orv/http/client/request.hpp"

namespace orv_part_http::client {

// "Basic " and base64 of "user:password"; none when the user name holds a
// ":", which the server would read as the end of the name.
std::optional<std::string> basic_authorization(std::string_view user, std::string_view password);

// RFC 1321 MD5 as 32 lower-case hexadecimal digits.
std::string md5_hex(std::span<const std::uint8_t> bytes);
std::string md5_hex(std::string_view text);

// The lower-case hexadecimal digest of `text` under a Digest algorithm name
// ("MD5", "SHA-256", any letter case); none for any other algorithm.
std::optional<std::string> digest_hash(std::string_view algorithm, std::string_view text);

// A fresh client nonce: 16 hexadecimal digits, never the same twice in a process.
std::string next_cnonce();

// The "Digest …" header value answering `challenge` for a request with this
// method and URL, or none when the challenge lacks a realm or nonce, names
// an algorithm other than MD5 and SHA-256, or a value would need a line
// break. Quoted values are escaped, so a server's realm or nonce cannot add
// parameters of its own.
std::optional<std::string> digest_authorization(const PasswordCredentials& credentials,
                                                const Challenge& challenge, std::string_view method,
                                                const orv_url::Url& url);
// The same with a given client nonce (for qop "auth").
std::optional<std::string> digest_authorization(const PasswordCredentials& credentials,
                                                const Challenge& challenge, std::string_view method,
                                                const orv_url::Url& url, std::string_view cnonce);

// The credentials an exchange used last, remembered once it ends well.
struct UsedCredentials {
  std::string origin_key;
  std::optional<std::string> realm;
  Credentials credentials;
};

struct DeliverChallengeResponse {};  // the 401 or 407 becomes the response
struct CancelForCredentials {};      // the exchange fails with Cancelled
struct RetryWithCredentials {
  HttpRequest request;  // the current request with the new header
  UsedCredentials used;
};
using AuthStep = std::variant<DeliverChallengeResponse, CancelForCredentials, RetryWithCredentials>;

// The first half of answering a 401 or 407: the challenge chosen from the
// response's headers, what the provider would be asked, and, for the first
// challenge of an exchange, credentials already cached for the origin and
// realm. None when no challenge can be answered (the response is delivered).
struct ChallengeAnswerPlan {
  Challenge challenge;
  CredentialRequest request;
  std::optional<Credentials> cached;  // use at once, without asking the provider
};
std::optional<ChallengeAnswerPlan> plan_challenge_answer(const HeaderList& response_headers,
                                                         std::uint16_t status, const orv_url::Url& url,
                                                         const TransportCapabilities& capabilities,
                                                         const CredentialCache& cache,
                                                         std::uint32_t authentications);

// What to do with `credentials` for `challenge`: the current request cloned
// with its "Authorization" (or, for a proxy, "Proxy-Authorization") header
// replaced, or the end of the exchange.
AuthStep authenticate(const HttpRequest& current, const Challenge& challenge,
                      const CredentialRequest& credential_request, const orv_url::Url& url,
                      const Credentials& credentials);

// After the exchange's final response: credentials that led to anything but
// 401 or 407 go into the cache.
void remember_credentials(CredentialCache& cache, std::optional<UsedCredentials> used,
                          std::uint16_t final_status);

}  // namespace orv_part_http::client
