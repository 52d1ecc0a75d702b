#pragma once
// How the engine follows a redirect itself, between transfers: whether it
// does, where the Location leads, whether the request keeps its body, and
// the origin a URL belongs to, which credentials do not leave.

#include <curl/curl.h>

#include <string>
#include <string_view>

#include "handles.hpp"

namespace orv_winhttp_module {

// The most redirects the engine follows for one request; it gives up on
// the one after.
inline constexpr int kMaxRedirects = 10;

// Whether the engine goes on to the Location of the head now complete
// instead of taking it as the answer: under the "always" policy, any 3xx
// that names one (its body is skipped) but a 304, which sends the caller
// to the copy it already has.
bool follows_redirect(const Request& request);

// "scheme://host:port" of an absolute URL, the port always given; empty
// when the URL is not one the connection reads.
std::string origin_of(const char* url);

// The URL `location` names, read against the URL `easy` last went to as
// the connection reads a Location; empty when it names none.
std::string redirect_target(CURL* easy, const std::string& location);

// Whether a redirect of `status` turns a request of `method` into a GET
// without its body: a 303 does so to all but HEAD, a 301 or 302 to a
// POST. Every other redirect repeats the request as it was.
bool redirect_drops_body(std::string_view method, long status);

}  // namespace orv_winhttp_module
