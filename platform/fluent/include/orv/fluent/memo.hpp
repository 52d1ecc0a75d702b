#pragma once
// Per-bundle cache of expensive formatter objects (number and date
// formatters), keyed by the object's type and a small key. A construction
// that fails is not remembered, so it is tried again next time.
//
// The memo refuses re-entrant use: a callback that formats through the same
// bundle while it holds a cached object would otherwise see that object half
// way through a call.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>

#include "orv/base/panic.hpp"

namespace orv::fluent {

class Memo {
 public:
  explicit Memo(std::string language_tag) : language_tag_(std::move(language_tag)) {}
  Memo(const Memo&) = delete;
  Memo& operator=(const Memo&) = delete;

  // The bundle's language as a BCP 47 tag ("en-US").
  const std::string& language_tag() const { return language_tag_; }

  // Runs `use(T*)` with the cached object for (T, key), made by `make()`
  // (a std::unique_ptr<T>, null on failure) when absent. `use` gets null when
  // the object cannot be made.
  template <class T, class Make, class Use>
  decltype(auto) with(std::uint32_t key, Make&& make, Use&& use) {
    Busy busy(*this);
    Key k{std::type_index(typeid(T)), key};
    auto it = entries_.find(k);
    if (it == entries_.end()) {
      std::unique_ptr<T> made = make();
      if (!made) return use(static_cast<T*>(nullptr));
      it = entries_.emplace(k, std::shared_ptr<void>(std::move(made))).first;
    }
    return use(static_cast<T*>(it->second.get()));
  }

 private:
  struct Key {
    std::type_index type;
    std::uint32_t key;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<std::type_index>()(k.type) * 31 + k.key;
    }
  };
  struct Busy {
    explicit Busy(Memo& memo) : memo_(memo) {
      if (memo_.busy_) panic("orv-fluent: re-entrant use of a bundle's formatter memo");
      memo_.busy_ = true;
    }
    ~Busy() { memo_.busy_ = false; }
    Memo& memo_;
  };

  std::string language_tag_;
  std::unordered_map<Key, std::shared_ptr<void>, KeyHash> entries_;
  bool busy_ = false;
};

}  // namespace orv::fluent
