#pragma once
// Creation records by node slot, for the nodes that keep theirs outside the
// node (memos, whose node has no room left). Slots are grouped in pages of
// 64: a page lists the records of its slots in slot order, and a word of
// bits tells which slots have one, so a record costs its own 16 bytes and
// a share of its page's 32; pages exist up to the highest slot with a record.

#include <bit>
#include <cstdint>
#include <source_location>
#include <vector>

namespace orv_reactive {

// Where and when a node was created: the location shown in faults and
// warnings, and the serial that orders nodes by creation.
struct Origin {
  std::source_location created_at;
  std::uint64_t serial;
};

class OriginTable {
 public:
  // Sets the slot's record, replacing any it had.
  void assign(std::uint32_t slot, const Origin& origin) {
    const std::uint32_t page_index = slot / kPageSize;
    if (page_index >= pages_.size()) pages_.resize(page_index + 1);
    Page& page = pages_[page_index];
    const std::uint64_t bit = std::uint64_t{1} << slot % kPageSize;
    auto place = page.records.begin() + page.rank(bit);
    if (page.present & bit) {
      *place = origin;
    } else {
      page.records.insert(place, origin);
      page.present |= bit;
    }
  }
  void erase(std::uint32_t slot) {
    const std::uint32_t page_index = slot / kPageSize;
    if (page_index >= pages_.size()) return;
    Page& page = pages_[page_index];
    const std::uint64_t bit = std::uint64_t{1} << slot % kPageSize;
    if (!(page.present & bit)) return;
    page.records.erase(page.records.begin() + page.rank(bit));
    page.present &= ~bit;
    if (page.present == 0) std::vector<Origin>().swap(page.records);
  }
  // The slot's record; null when it has none.
  const Origin* find(std::uint32_t slot) const {
    const std::uint32_t page_index = slot / kPageSize;
    if (page_index >= pages_.size()) return nullptr;
    const Page& page = pages_[page_index];
    const std::uint64_t bit = std::uint64_t{1} << slot % kPageSize;
    return page.present & bit ? &page.records[page.rank(bit)] : nullptr;
  }

 private:
  static constexpr std::uint32_t kPageSize = 64;
  struct Page {
    std::uint64_t present = 0;
    std::vector<Origin> records;  // of the slots in `present`, in slot order
    // The place of the record of the slot `bit` stands for.
    std::size_t rank(std::uint64_t bit) const { return std::popcount(present & (bit - 1)); }
  };
  std::vector<Page> pages_;
};

}  // namespace orv_reactive
