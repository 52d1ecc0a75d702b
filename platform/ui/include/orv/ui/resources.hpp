#pragma once
// Theme resource dictionaries. The application dictionary holds theme
// dictionaries "Light", "Dark" and "Default" and merged dictionaries; a
// lookup searches the dictionary itself, the theme's dictionary, "Default",
// then the merged dictionaries, newest first, at most 12 deep.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orv/ui/value.hpp"

namespace orv_ui {

class ResourceDictionary {
 public:
  void set(std::string key, Value value) { values_[std::move(key)] = std::move(value); }
  void erase(const std::string& key) { values_.erase(key); }
  ResourceDictionary& theme_dictionary(const std::string& name) { return themes_[name]; }
  void merge(std::shared_ptr<ResourceDictionary> dictionary) { merged_.push_back(std::move(dictionary)); }

  // Read access for searches of one's own: the plain value under `key`, a
  // theme dictionary when present, the merged dictionaries in merge order.
  const Value* own(const std::string& key) const;
  const ResourceDictionary* find_theme_dictionary(const std::string& name) const;
  const std::vector<std::shared_ptr<ResourceDictionary>>& merged() const { return merged_; }

  // `theme` is "Light" or "Dark".
  std::optional<Value> lookup(const std::string& key, const std::string& theme) const;

 private:
  std::optional<Value> lookup(const std::string& key, const std::string& theme, int depth) const;

  std::map<std::string, Value> values_;
  std::map<std::string, ResourceDictionary> themes_;
  std::vector<std::shared_ptr<ResourceDictionary>> merged_;
};

// The application's dictionary, seeded with the built-in theme values.
ResourceDictionary& application_resources();
// Drops application changes and restores the built-in values (tests).
void reset_application_resources();

std::string theme_name(Theme theme);

}  // namespace orv_ui
