#pragma once
// Shows the system share sheet for a link, on the UI thread, for the active
// window. The link is offered as a web link under a title (the link itself
// when the title is empty). The handler that answers the system's request for
// the data stays registered until the next share on the same thread
// replaces it.

#include <expected>
#include <string_view>

#include "platform/os/platform_error.hpp"

namespace orv_platform_windows {

// Success, or the failing call's error: no active window (kErrorHandle), the
// share facility unavailable, or a link that is not a valid URI (the previous
// share's handler then stays in place and nothing is shown).
std::expected<void, platform_os::PlatformError> share_sheet_show(std::string_view link,
                                                                 std::string_view title);

}  // namespace orv_platform_windows
