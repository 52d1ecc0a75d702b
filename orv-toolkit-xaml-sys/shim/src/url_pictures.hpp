#pragma once
// Pictures from web addresses, as the platform's picture element loads
// them: fetched and decoded off the UI thread through the platform's HTTP
// module, then handed to the UI thread. A failed fetch or decode hands
// over nothing and reports nothing.

#include <cstddef>
#include <functional>
#include <string_view>

#include "orv/ui/bitmap.hpp"

namespace orv_toolkit_xaml_sys::shim {

// UI thread. Fetches `address`; `show` runs later on the UI thread with the
// decoded picture, unless the fetch or decode failed or the host ended
// first. `show` may be destroyed on any thread.
void fetch_picture(std::string_view address, std::move_only_function<void(orv_ui::BitmapRef)> show);

// Test support: fetches started and not yet settled (shown, dropped or
// failed), from any thread.
int pictures_in_flight();
// Test support: the largest body a fetch takes; 0 restores the default.
void set_picture_fetch_cap(std::size_t bytes);

}  // namespace orv_toolkit_xaml_sys::shim
