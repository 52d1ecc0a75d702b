#pragma once
// Link-time registries: entries are placed by static registrars in whichever
// library defines them and collected at start. A registering library is
// linked whole (orv_library(... WHOLE_ARCHIVE)) so the linker keeps objects
// that nothing else refers to.
//
//   struct RENDERERS { using Entry = RendererEntry; };
//   ORV_REGISTER(RENDERERS, RendererEntry{"orv.piece.stepper", ...});
//   for (const auto& e : orv::Registry<RENDERERS>::entries()) ...

#include <map>
#include <span>
#include <string>
#include <vector>

namespace orv {

template <class Tag>
class Registry {
 public:
  using Entry = typename Tag::Entry;

  static void add(Entry entry) { storage().push_back(std::move(entry)); }
  // In registration order (unspecified across translation units).
  static std::span<const Entry> entries() { return storage(); }

 private:
  // A function-local static is ready whenever the first registrar runs,
  // whatever the order of static initialisation across files.
  static std::vector<Entry>& storage() {
    static std::vector<Entry> entries;
    return entries;
  }
};

template <class Tag>
struct Registrar {
  explicit Registrar(typename Tag::Entry entry) { Registry<Tag>::add(std::move(entry)); }
};

// Names given to more than one entry, each once, in sorted order.
template <class Entry, class NameOf>
std::vector<std::string> duplicate_names(std::span<const Entry> entries, NameOf name_of) {
  std::map<std::string, int> counts;
  for (const Entry& entry : entries) ++counts[std::string(name_of(entry))];
  std::vector<std::string> duplicates;
  for (const auto& [name, count] : counts)
    if (count > 1) duplicates.push_back(name);
  return duplicates;
}

}  // namespace orv

#define ORV_REGISTRY_CONCAT_INNER(a, b) a##b
#define ORV_REGISTRY_CONCAT(a, b) ORV_REGISTRY_CONCAT_INNER(a, b)

// At namespace scope: registers one entry of `Tag`'s registry.
#define ORV_REGISTER(Tag, ...)                                                        \
  [[maybe_unused]] static const ::orv::Registrar<Tag> ORV_REGISTRY_CONCAT(         \
      orv_registrar_, __COUNTER__) { __VA_ARGS__ }
