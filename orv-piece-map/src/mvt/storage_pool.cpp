#include "mvt/storage_pool.hpp"

#include <mutex>
#include <vector>

namespace orv_piece_map::mvt {
namespace {

// What the pool may keep: the layers of a few street tiles, 16 MiB at most,
// and none of an unusually large layer.
constexpr std::size_t kMaxSpares = 48;
constexpr std::size_t kMaxPoolBytes = std::size_t{16} << 20;
constexpr std::size_t kMaxSpareBytes = std::size_t{4} << 20;

std::size_t capacity_bytes(const LayerStorage& s) {
  return s.tables.keys.capacity() * sizeof(std::string) + s.tables.values.capacity() * sizeof(ExprValue) +
         s.tags.capacity() * sizeof(PropertyTag) + s.points.capacity() * sizeof(TilePoint) +
         s.part_ends.capacity() * sizeof(std::uint32_t);
}

class Pool {
 public:
  Pool() { spares_.reserve(kMaxSpares); }  // giving back never allocates
  LayerStorage* take() {
    std::lock_guard lock(mutex_);
    if (spares_.empty()) return nullptr;
    LayerStorage* s = spares_.back().release();
    spares_.pop_back();
    bytes_ -= capacity_bytes(*s);
    return s;
  }
  void give(LayerStorage* s) {
    std::unique_ptr<LayerStorage> owned(s);
    const std::size_t bytes = capacity_bytes(*s);
    if (bytes > kMaxSpareBytes) return;
    // Emptied outside the lock: the values' texts are freed here.
    s->tables.keys.clear();
    s->tables.values.clear();
    s->tags.clear();
    s->points.clear();
    s->part_ends.clear();
    std::lock_guard lock(mutex_);
    if (spares_.size() == kMaxSpares || bytes_ + bytes > kMaxPoolBytes) return;
    spares_.push_back(std::move(owned));
    bytes_ += bytes;
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<LayerStorage>> spares_;
  std::size_t bytes_ = 0;  // the spares' capacity
};

// Never destroyed: layers may outlive static destruction's order.
Pool& pool() {
  static Pool* const instance = new Pool;
  return *instance;
}

}  // namespace

std::shared_ptr<LayerStorage> acquire_layer_storage() {
  LayerStorage* s = pool().take();
  if (!s) s = new LayerStorage;
  return std::shared_ptr<LayerStorage>(s, [](LayerStorage* dropped) { pool().give(dropped); });
}

}  // namespace orv_piece_map::mvt
