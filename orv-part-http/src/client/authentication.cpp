#include "orv/http/client/authentication.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <atomic>
#include <chrono>

#include <fmt/format.h>

#include "orv/process/base64.hpp"
#include "orv/process/sha256.hpp"
#include "text.hpp"

namespace orv_part_http::client {
namespace {

std::atomic<std::uint64_t> cnonce_counter{0};

std::string hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t byte : bytes) {
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  }
  return out;
}

// The body of a quoted-string: backslash and quote escaped. None when the
// value holds a line break or NUL, which no escape can carry in a header.
std::optional<std::string> quoted_body(std::string_view value) {
  std::string out;
  for (char c : value) {
    if (c == '\r' || c == '\n' || c == '\0') return std::nullopt;
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

bool offers_qop_auth(const Challenge& challenge) {
  auto qop = challenge.param("qop");
  if (!qop) return false;
  std::string_view items = *qop;
  while (true) {
    const std::size_t comma = items.find(',');
    if (text::trim(items.substr(0, comma)) == "auth") return true;
    if (comma == std::string_view::npos) return false;
    items.remove_prefix(comma + 1);
  }
}

}  // namespace

std::optional<std::string> basic_authorization(std::string_view user, std::string_view password) {
  if (user.find(':') != std::string_view::npos) return std::nullopt;
  std::string pair;
  pair.append(user).append(":").append(password);
  return "Basic " + orv_process::base64_encode(pair);
}

std::string md5_hex(std::span<const std::uint8_t> bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
  return hex(std::span(digest, length));
}

std::string md5_hex(std::string_view text) {
  return md5_hex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::optional<std::string> digest_hash(std::string_view algorithm, std::string_view text) {
  const std::string name = text::ascii_upper(algorithm);
  if (name == "SHA-256") return orv_process::to_hex(orv_process::sha256(text));
  if (name == "MD5") return md5_hex(text);
  return std::nullopt;
}

std::string next_cnonce() {
  // The counter keeps nonces of one process apart; the random bytes keep a
  // server or an onlooker from predicting the next one from the clock.
  const std::uint64_t counter = cnonce_counter.fetch_add(1);
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto nanoseconds =
      since_epoch.count() < 0 ? 0 : std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  std::array<std::uint8_t, 16> random{};
  if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1) random.fill(0);
  const auto digest = orv_process::sha256(fmt::format("{}:{}:{}", counter, nanoseconds, hex(random)));
  return hex(std::span(digest).first(8));
}

std::optional<std::string> digest_authorization(const PasswordCredentials& credentials,
                                                const Challenge& challenge, std::string_view method,
                                                const orv_url::Url& url) {
  return digest_authorization(credentials, challenge, method, url, next_cnonce());
}

std::optional<std::string> digest_authorization(const PasswordCredentials& credentials,
                                                const Challenge& challenge, std::string_view method,
                                                const orv_url::Url& url, std::string_view cnonce) {
  const auto realm = challenge.param("realm");
  const auto nonce = challenge.param("nonce");
  if (!realm || !nonce) return std::nullopt;
  const std::string_view algorithm = challenge.param("algorithm").value_or("MD5");
  auto H = [&](std::string_view text) { return digest_hash(algorithm, text); };
  if (!H("")) return std::nullopt;

  std::string uri = url.path();
  if (url.query()) uri += "?" + *url.query();

  const std::string ha1 = *H(fmt::format("{}:{}:{}", credentials.user, *realm, credentials.password));
  const std::string ha2 = *H(fmt::format("{}:{}", method, uri));

  const auto q_user = quoted_body(credentials.user);
  const auto q_realm = quoted_body(*realm);
  const auto q_nonce = quoted_body(*nonce);
  const auto q_uri = quoted_body(uri);
  if (!q_user || !q_realm || !q_nonce || !q_uri) return std::nullopt;
  std::string header = fmt::format("Digest username=\"{}\", realm=\"{}\", nonce=\"{}\", uri=\"{}\", algorithm={}",
                                   *q_user, *q_realm, *q_nonce, *q_uri, algorithm);
  if (offers_qop_auth(challenge)) {
    constexpr std::string_view nc = "00000001";
    const auto q_cnonce = quoted_body(cnonce);
    if (!q_cnonce) return std::nullopt;
    const std::string response = *H(fmt::format("{}:{}:{}:{}:auth:{}", ha1, *nonce, nc, cnonce, ha2));
    header += fmt::format(", response=\"{}\", qop=auth, nc={}, cnonce=\"{}\"", response, nc, *q_cnonce);
  } else {
    header += fmt::format(", response=\"{}\"", *H(fmt::format("{}:{}:{}", ha1, *nonce, ha2)));
  }
  if (auto opaque = challenge.param("opaque")) {
    const auto q_opaque = quoted_body(*opaque);
    if (!q_opaque) return std::nullopt;
    header += fmt::format(", opaque=\"{}\"", *q_opaque);
  }
  return header;
}

std::optional<ChallengeAnswerPlan> plan_challenge_answer(const HeaderList& response_headers,
                                                         std::uint16_t status, const orv_url::Url& url,
                                                         const TransportCapabilities& capabilities,
                                                         const CredentialCache& cache,
                                                         std::uint32_t authentications) {
  const bool proxy = status == 407;
  auto challenge = choose_challenge(response_challenges(response_headers, proxy), capabilities);
  if (!challenge) return std::nullopt;
  ChallengeAnswerPlan plan{*challenge, make_credential_request(url, *challenge, proxy, authentications), {}};
  // Later challenges of one exchange mean the cached answer did not work.
  if (authentications == 0) plan.cached = cache.find(credential_origin_key(url), plan.request.realm);
  return plan;
}

AuthStep authenticate(const HttpRequest& current, const Challenge& challenge,
                      const CredentialRequest& credential_request, const orv_url::Url& url,
                      const Credentials& credentials) {
  std::optional<std::string> value;
  if (std::holds_alternative<CancelCredentials>(credentials)) return CancelForCredentials{};
  if (const auto* bearer = std::get_if<BearerCredentials>(&credentials)) {
    value = "Bearer " + bearer->token;
  } else if (const auto* password = std::get_if<PasswordCredentials>(&credentials)) {
    value = challenge.scheme == ChallengeScheme::Digest
                ? digest_authorization(*password, challenge, method_name(current.method), url)
                : basic_authorization(password->user, password->password);
  }
  if (!value) return DeliverChallengeResponse{};

  const std::string_view name = credential_request.proxy ? "Proxy-Authorization" : "Authorization";
  HttpRequest request = current;
  remove_header(request.headers, name);
  request.headers.push_back({std::string(name), std::move(*value)});
  return RetryWithCredentials{std::move(request),
                              {credential_origin_key(url), credential_request.realm, credentials}};
}

void remember_credentials(CredentialCache& cache, std::optional<UsedCredentials> used,
                          std::uint16_t final_status) {
  if (!used || final_status == 401 || final_status == 407) return;
  cache.remember(std::move(used->origin_key), std::move(used->realm), std::move(used->credentials));
}

}  // namespace orv_part_http::client
