/*
 * Builds the request that follows a redirect as a copy of the current one, adjusted for the status
 * and the new origin.
 */
#include "orv/http/client/redirect.hpp"

namespace orv_part_http::client {

HttpRequest redirected_request(const HttpRequest& current, std::uint16_t status,
                               const orv_url::Url& current_url, const orv_url::Url& new_url) {
  HttpRequest next = current;
  next.url = new_url.href();
  // A 301 turns POST into GET but leaves PUT and its body alone; a 303 spares only HEAD.
  const bool post_to_get = (status == 301 || status == 302) && current.method == Method::Post;
  const bool see_other = status == 303 && current.method != Method::Head;
  if (post_to_get || see_other) {
    next.method = Method::Get;
    next.body = EmptyBody{};
    strip_body_headers(next.headers);
  }
  if (!current_url.origin().same_as(new_url.origin())) strip_credential_headers(next.headers);
  return next;
}

}  // namespace orv_part_http::client
