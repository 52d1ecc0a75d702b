#pragma once
// Between the open-URL queue and navigation: a URL that no handler took waits
// in the pending deep-link slot, and the hook installed on the slot posts its
// routing to the UI thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orv/base/url_scheme.hpp"

namespace orv_core::urls {

// The application's URL scheme: ORV_APP_SCHEME when set, valid and not
// empty, else "travel".
std::string app_url_scheme();

// The application's URL for a route path: the scheme, "://" and the path
// as it is.
std::string app_url(std::string_view path);

// The route path a link names: an application URL without its scheme and
// "://", a text without "://" unchanged. A URL of another scheme names none
// of the application's routes: it is logged and answered as none.
std::optional<std::string> app_link_path(std::string_view url);

// The link the application was launched with: ORV_DEEPLINK (an empty value
// counts as unset, a URL of another scheme is refused), else the pending
// slot's link (peeked; an empty one means none), else the thread's own
// launch link.
std::optional<std::string> launch_deep_link();
bool has_launch_deep_link();

// Stores an unhandled URL as the pending deep link: an application URL
// without its scheme and "://", a text without "://" unchanged. A URL of
// another scheme is not the application's to route: it is logged and
// dropped, never routed as an application path.
void park_unhandled_url(std::string_view url);

// The slot's hook: posts route_pending_deep_link to the UI thread once the
// main poster exists; before that the link stays pending.
void deep_link_hook();
// UI thread: takes the pending link and opens it with nav::open_url.
void route_pending_deep_link();

// Posts the arguments that name a URL and answers the others, in order, as
// file paths.
std::vector<std::string> split_launch_arguments(std::vector<std::string> texts);
using orv::has_url_scheme;
// Absolute by the rules of Windows and POSIX paths alike.
bool is_absolute_path(std::string_view text);

}  // namespace orv_core::urls
