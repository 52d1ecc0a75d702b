#include "orv/pieces/piece.hpp"

#include "orv/base/panic.hpp"

namespace orv_pieces {

NodeId AnyPiece::build(BuildCtx ctx) && {
  if (!table_) orv::panic("orv-pieces: an empty or already built AnyPiece was built");
  // The box is emptied before the piece builds: a build that faults leaves
  // a dead record behind, which must not be dropped a second time.
  const Table* table = std::exchange(table_, nullptr);
  void* record = std::exchange(record_, nullptr);
  struct Free {
    void* record;
    const Table* table;
    ~Free() {
      if (table->size != 0) ::operator delete(record, table->size, std::align_val_t{table->align});
    }
  } free{record, table};
  return table->build(record, ctx);
}

void AnyPiece::take(AnyPiece& other) noexcept {
  table_ = std::exchange(other.table_, nullptr);
  void* record = std::exchange(other.record_, nullptr);
  if (table_ && table_->size == 0) {
    table_->relocate(record, inline_);
    record_ = inline_;
  } else {
    record_ = record;
  }
}

void AnyPiece::reset() noexcept {
  if (!table_) return;
  table_->drop(record_);
  free_record();
}

void AnyPiece::free_record() noexcept {
  if (table_->size != 0) ::operator delete(record_, table_->size, std::align_val_t{table_->align});
  record_ = nullptr;
  table_ = nullptr;
}

}  // namespace orv_pieces
