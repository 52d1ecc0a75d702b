#include "url_pictures.hpp"

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host.hpp"
#include "image_views.hpp"
#include "orv/winhttp/fetch.hpp"
#include "picture_files.hpp"
#include "posting.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

// A download larger than a picture file may be is not taken either.
constexpr std::size_t kDefaultCap = std::size_t(kMaxImageFileBytes);
// A server that stalls leaves the picture empty instead of holding a fetch
// open for ever.
constexpr std::chrono::seconds kTimeOut{60};

std::atomic<std::size_t> cap{kDefaultCap};
std::atomic<int> in_flight{0};

// Counts a fetch until whatever carries it last, the fetch's answer or the
// work posted with the picture, is gone, on whichever thread that is.
struct InFlight {
  InFlight() { in_flight.fetch_add(1); }
  ~InFlight() { in_flight.fetch_sub(1); }
  InFlight(const InFlight&) = delete;
  InFlight& operator=(const InFlight&) = delete;
};

}  // namespace

void fetch_picture(std::string_view address, std::move_only_function<void(orv_ui::BitmapRef)> show) {
  auto counted = std::make_unique<InFlight>();
  orv_winhttp::fetch(address, {cap.load(), kTimeOut},
                     [path = return_path(), show = std::move(show), counted = std::move(counted)](
                         std::optional<std::vector<std::uint8_t>> body) mutable {
                       if (!body) return;
                       orv_ui::BitmapRef picture = decoded_picture(*body);
                       if (!picture) return;
                       post_back(*path, [show = std::move(show), picture = std::move(picture),
                                         counted = std::move(counted)]() mutable {
                         try {
                           show(std::move(picture));
                         } catch (...) {
                           // Nothing reports a picture that could not be shown.
                         }
                       });
                     });
}

int pictures_in_flight() { return in_flight.load(); }

void set_picture_fetch_cap(std::size_t bytes) { cap.store(bytes ? bytes : kDefaultCap); }

}  // namespace orv_toolkit_xaml_sys::shim
