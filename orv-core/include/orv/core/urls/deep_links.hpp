#pragma once
// Between the open-URL queue and navigation: a URL that no handler took waits
// in the pending deep-link slot, and the hook installed on the slot posts its
// routing to the UI thread.

#include <string>
#include <string_view>
#include <vector>

namespace orv_core::urls {

// The application's URL scheme: ORV_APP_SCHEME when set, valid and not
// empty, else "travel".
std::string app_url_scheme();

// Stores an unhandled URL as the pending deep link: an application URL
// without its scheme and "://", a text without "://" unchanged. A URL of
// another scheme is not the application's to route: it is logged and
// dropped, never routed as an application path.
void park_unhandled_url(std::string_view url);

// The slot's hook: posts route_pending_deep_link to the UI thread once the
// main poster exists; before that the link stays pending.
void deep_link_hook();
// UI thread: takes the pending link and routes it with nav::open_url.
void route_pending_deep_link();

// Posts the arguments that name a URL and answers the others, in order, as
// file paths.
std::vector<std::string> split_launch_arguments(std::vector<std::string> texts);
// True when the text has a URL scheme: at least two characters before its
// first ":", each an ASCII letter, digit, "+", "-" or ".".
bool has_url_scheme(std::string_view text);
// Absolute by the rules of Windows and POSIX paths alike.
bool is_absolute_path(std::string_view text);

}  // namespace orv_core::urls
