#include "orv/http/client/cookie_jar.hpp"

namespace orv_part_http::client {

// The jar holds no cookies yet: responses are not parsed for Set-Cookie and
// requests get no Cookie header, so nothing is written either.
std::optional<std::string> CookieJar::cookie_header(const orv_url::Url&) const { return std::nullopt; }

bool CookieJar::store_response_cookies(const orv_url::Url&, const HeaderList&) { return false; }

void CookieJar::save() const {}

}  // namespace orv_part_http::client
