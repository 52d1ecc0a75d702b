#include "redirects.hpp"

#include "orv/base/ascii.hpp"

namespace orv_winhttp_module {

bool follows_redirect(const Request& request) {
  return request.redirect_policy == WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS && request.status >= 300 &&
         request.status < 400 && request.status != 304 && !request.location.empty();
}

std::string origin_of(const char* url) {
  CURLU* parsed = curl_url();
  if (!parsed) return {};
  std::string origin;
  char* scheme = nullptr;
  char* host = nullptr;
  char* port = nullptr;
  if (curl_url_set(parsed, CURLUPART_URL, url, 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
    origin = orv::ascii::lowered(std::string(scheme) + "://" + host + ":" + port);
  }
  curl_free(scheme);
  curl_free(host);
  curl_free(port);
  curl_url_cleanup(parsed);
  return origin;
}

std::string redirect_target(CURL* easy, const std::string& location) {
  char* base = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &base) != CURLE_OK || !base) return {};
  CURLU* parsed = curl_url();
  if (!parsed) return {};
  std::string target;
  char* url = nullptr;
  if (curl_url_set(parsed, CURLUPART_URL, base, 0) == CURLUE_OK &&
      curl_url_set(parsed, CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_ALLOW_SPACE) ==
          CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_URL, &url, 0) == CURLUE_OK) {
    target = url;
  }
  curl_free(url);
  curl_url_cleanup(parsed);
  return target;
}

bool redirect_drops_body(std::string_view method, long status) {
  if (status == 303) return method != "HEAD";
  return (status == 301 || status == 302) && method == "POST";
}

}  // namespace orv_winhttp_module
