#pragma once
// A JSON object: members held side by side in ascending byte order of their
// names, one member per name. It reads like a std::map of String to Value:
// insert and emplace keep an existing member, insert_or_assign and
// operator[] replace or add. A member's name must not be changed through an
// iterator.

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <utility>

#include "orv/json/detail/block.hpp"
#include "orv/json/string.hpp"
#include "orv/json/value.hpp"

namespace orv_json {

namespace detail {
struct ObjectAccess;
}

class Object : public detail::ItemBlock<std::pair<String, Value>> {
 public:
  using key_type = String;
  using mapped_type = Value;

  Object() noexcept = default;
  Object(std::initializer_list<value_type> members);
  template <typename Iterator>
  Object(Iterator first, Iterator last) {
    for (; first != last; ++first) insert(*first);
  }
  Object(const Object& other);
  Object(Object&& other) noexcept = default;
  Object& operator=(const Object& other);
  Object& operator=(Object&& other) noexcept;
  ~Object();

  void clear() noexcept;

  iterator find(std::string_view name) noexcept;
  const_iterator find(std::string_view name) const noexcept;
  bool contains(std::string_view name) const noexcept { return find(name) != end(); }
  size_type count(std::string_view name) const noexcept { return contains(name) ? 1 : 0; }
  // The member's value; stops the program when there is none.
  const Value& at(std::string_view name) const;
  Value& at(std::string_view name);
  Value& operator[](std::string_view name);

  std::pair<iterator, bool> insert(value_type member);
  template <typename... Args>
  std::pair<iterator, bool> emplace(String name, Args&&... args) {
    return insert(value_type(std::move(name), Value(std::forward<Args>(args)...)));
  }
  template <typename... Args>
  std::pair<iterator, bool> try_emplace(String name, Args&&... args) {
    return emplace(std::move(name), std::forward<Args>(args)...);
  }
  std::pair<iterator, bool> insert_or_assign(String name, Value value);
  iterator erase(const_iterator position);
  size_type erase(std::string_view name);

  friend bool operator==(const Object& a, const Object& b);

  // Removes the members for which `remove(member)` holds; returns how many.
  template <typename Predicate>
  friend size_type erase_if(Object& object, Predicate remove) {
    size_type removed = 0;
    for (const_iterator member = object.begin(); member != object.end();) {
      if (remove(*member)) {
        member = object.erase(member);
        ++removed;
      } else {
        ++member;
      }
    }
    return removed;
  }

 private:
  friend struct detail::ObjectAccess;

  // Where a member named `name` is or would go.
  iterator lower_bound(std::string_view name) const noexcept;
  // Room for one more member at `position`, the members after it moved up.
  iterator open_gap(const_iterator position);

};

static_assert(sizeof(Object) == 16);

inline const Object* Value::as_object() const noexcept {
  return is_object() ? std::launder(reinterpret_cast<const Object*>(storage_)) : nullptr;
}
inline Object* Value::as_object() noexcept {
  return is_object() ? std::launder(reinterpret_cast<Object*>(storage_)) : nullptr;
}

}  // namespace orv_json
