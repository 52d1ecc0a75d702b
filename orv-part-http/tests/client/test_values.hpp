#pragma once
// Values the client's tests share: URLs written as text and the wall-clock
// moment cookies are stored and read at.

#include <chrono>
#include <string_view>

#include "orv/http/client/cookie.hpp"
#include "orv/url/url.hpp"

namespace orv_part_http::client {

// The URL of a text the test knows to be valid.
inline orv_url::Url url(std::string_view text) { return *orv_url::Url::parse(text); }

inline const WallTime kNow = WallTime{} + std::chrono::seconds(1'700'000'000);

}  // namespace orv_part_http::client
