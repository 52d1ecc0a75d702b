/*
 * Hands out reduced pictures from a per-thread list ordered by last use, averaging a source again
 * only when no entry matches its address and size.
 */
#include "scaled_pictures.hpp"

#include <algorithm>
#include <memory>
#include <vector>

#include "orv/ui/area_scale.hpp"

namespace orv_ui {
namespace {

struct Entry {
  std::weak_ptr<const Bitmap> source;
  const Bitmap* source_address;
  int width, height;
  BitmapRef scaled;
};

// Pictures on screen at once are few; the oldest use goes first.
constexpr std::size_t kEntries = 16;

std::vector<Entry>& entries() {
  thread_local std::vector<Entry> cache;
  return cache;
}

}  // namespace

BitmapRef scaled_picture(const BitmapRef& source, int width, int height) {
  std::vector<Entry>& cache = entries();
  // Dead sources go before the search: a new bitmap may lie at a freed one's address and would
  // match its old entry.
  std::erase_if(cache, [](const Entry& e) { return e.source.expired(); });
  auto found = std::ranges::find_if(cache, [&](const Entry& e) {
    return e.source_address == source.get() && e.width == width && e.height == height;
  });
  if (found != cache.end()) {
    // Moves the hit to the back, so the front stays the least recently used.
    std::rotate(found, found + 1, cache.end());
    return cache.back().scaled;
  }
  if (cache.size() == kEntries) cache.erase(cache.begin());
  cache.push_back({source, source.get(), width, height,
                   std::make_shared<const Bitmap>(scale_area(*source, width, height))});
  return cache.back().scaled;
}

}  // namespace orv_ui
