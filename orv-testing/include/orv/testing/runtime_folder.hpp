#pragma once
// The private runtime folder (XDG_RUNTIME_DIR) of a program a test starts:
// its single-instance socket and lock go there, and go with the folder,
// instead of staying behind in the user's shared one.

#include <string_view>

#include "orv/testing/temp_folder.hpp"

namespace orv::testing {

// A fresh TempFolder "orv-run-XXXXXX" for a program claiming its instance
// under `app_id`. The socket's path must fit a Unix socket address, or the
// program passes the folder over for the shared one: under a temporary
// directory too deep for that, the folder is made under /tmp instead.
TempFolder runtime_folder(std::string_view app_id);

}  // namespace orv::testing
