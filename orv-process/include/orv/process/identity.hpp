#pragma once
// The application's identifier: the name of its per-user directories and of
// the files kept there. Every call reads the environment afresh.

#include <string>
#include <string_view>

namespace orv_process {

// The reverse-domain identifier fixed when the application is built.
std::string_view builtin_app_id();

// ORV_APP_ID when it is set, valid UTF-8 and not empty, else the built-in
// identifier; always passed through sanitize_app_id.
std::string app_identity();

// Makes any text safe as one file-name component and never empty: the
// characters "*/:<>?\| and every control character (U+0000-U+001F,
// U+007F-U+009F) become "_", white space is trimmed from both ends, and an
// empty result, "." or ".." becomes "orv-app".
std::string sanitize_app_id(std::string_view id);

}  // namespace orv_process
