#pragma once
// The request for the next hop when a redirect is followed.

#include <cstdint>

#include "orv/http/client/request.hpp"
#include "orv/url/url.hpp"

namespace orv_part_http::client {

// 301/302 after a POST and 303 after anything but HEAD continue as a GET
// without body or body headers; 307, 308 and the rest keep method and body.
// A hop to another origin drops Cookie, Authorization and
// Proxy-Authorization.
HttpRequest redirected_request(const HttpRequest& current, std::uint16_t status,
                               const orv_url::Url& current_url, const orv_url::Url& new_url);

}  // namespace orv_part_http::client
