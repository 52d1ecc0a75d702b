#pragma once
// A set of text keys a piece keeps in an object it is given rather than in
// its own state (a tree's expanded rows, a sidebar's collapsed sections).
// The piece holds a signal of the shared source; the holder is always read
// untracked, so handing the piece a new source object re-runs nobody, while
// what the source reads decides who follows the set.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "orv/reactive/signal.hpp"

namespace orv_pieces::sources {

using KeySet = std::unordered_set<std::string>;

class KeySetSource {
 public:
  virtual ~KeySetSource() = default;
  // The keys, reading what backs them with tracking.
  virtual KeySet current() const = 0;
  virtual KeySet current_untracked() const = 0;
  // Replaces the set; a source backed by a signal notifies its readers.
  virtual void replace(KeySet keys) const = 0;
};

using SharedKeySetSource = std::shared_ptr<const KeySetSource>;

// A source over a signal of the set: every replace is a write.
SharedKeySetSource signal_key_set_source(orv_reactive::Signal<KeySet> keys);

// Whether `key` is in the current set; a caller that tracks follows the set.
bool key_set_source_contains(const orv_reactive::Signal<SharedKeySetSource>& holder,
                             std::string_view key);
// Makes `key` a member when `member` is set, else removes it. Reads the set
// untracked (the caller is usually about to write it) and replaces it even
// when nothing changed: whether readers hear of it is the source's choice.
void key_set_source_set_member(const orv_reactive::Signal<SharedKeySetSource>& holder,
                               bool member, std::string_view key);
// The inverse, for sets of what is absent (collapsed sections given their
// expanded flag): removes `key` when `present` is set, adds it when clear.
void key_set_source_set_absent(const orv_reactive::Signal<SharedKeySetSource>& holder,
                               bool present, std::string_view key);

}  // namespace orv_pieces::sources
