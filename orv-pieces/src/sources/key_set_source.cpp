/*
 * Adapts a signal of keys to the shared key set interface, and tests or edits single keys through
 * a signal holding such a source. An edit copies the set, changes one key and writes the whole set
 * back.
 */
#include "orv/pieces/sources/key_set_source.hpp"

#include <utility>

namespace orv_pieces::sources {
namespace {

class SignalKeySet final : public KeySetSource {
 public:
  explicit SignalKeySet(orv_reactive::Signal<KeySet> keys) : keys_(keys) {}
  KeySet current() const override { return keys_.get(); }
  KeySet current_untracked() const override { return keys_.get_untracked(); }
  void replace(KeySet keys) const override { keys_.set(std::move(keys)); }

 private:
  orv_reactive::Signal<KeySet> keys_;
};

void set_membership(const orv_reactive::Signal<SharedKeySetSource>& holder, bool member,
                    std::string_view key) {
  // Both reads here are untracked, so an effect that edits membership does not come to depend on
  // the set it writes.
  const SharedKeySetSource source = holder.get_untracked();
  if (!source) return;
  KeySet keys = source->current_untracked();
  if (member) keys.emplace(key);
  else if (auto found = keys.find(std::string(key)); found != keys.end()) keys.erase(found);
  source->replace(std::move(keys));
}

}  // namespace

SharedKeySetSource signal_key_set_source(orv_reactive::Signal<KeySet> keys) {
  return std::make_shared<const SignalKeySet>(keys);
}

bool key_set_source_contains(const orv_reactive::Signal<SharedKeySetSource>& holder,
                             std::string_view key) {
  const SharedKeySetSource source = holder.get_untracked();
  // With a signal-backed source this read is tracked, unlike the holder's: a calling effect
  // follows key changes but not a replaced source.
  return source && source->current().contains(std::string(key));
}

void key_set_source_set_member(const orv_reactive::Signal<SharedKeySetSource>& holder,
                               bool member, std::string_view key) {
  set_membership(holder, member, key);
}

// The flag is inverted: present false adds the key, present true removes it.
void key_set_source_set_absent(const orv_reactive::Signal<SharedKeySetSource>& holder,
                               bool present, std::string_view key) {
  set_membership(holder, !present, key);
}

}  // namespace orv_pieces::sources
