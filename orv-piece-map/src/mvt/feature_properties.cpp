#include <stdexcept>

#include "orv/piece_map/mvt/tile.hpp"

namespace orv_piece_map::mvt {

FeatureProperties::FeatureProperties(const FeatureProperties& other)
    : tables_(other.tables_), tags_(other.tags_) {
  if (other.own_) {
    own_ = std::make_unique<Owned>(*other.own_);
    tables_ = &own_->tables;
    tags_ = own_->tags;
  }
}

FeatureProperties& FeatureProperties::operator=(const FeatureProperties& other) {
  if (this != &other) *this = FeatureProperties(other);
  return *this;
}

const ExprValue& FeatureProperties::at(std::string_view key) const {
  if (const ExprValue* value = find(key)) return *value;
  throw std::out_of_range("no feature property " + std::string(key));
}

void FeatureProperties::emplace(std::string key, ExprValue value) {
  if (contains(key)) return;
  if (!own_) {
    // Entries of a decoded feature move into tables of its own first.
    auto own = std::make_unique<Owned>();
    for (const Entry& e : *this) {
      own->tags.push_back({static_cast<std::uint32_t>(own->tags.size()), static_cast<std::uint32_t>(own->tags.size())});
      own->tables.keys.emplace_back(e.key);
      own->tables.values.push_back(e.value);
    }
    own_ = std::move(own);
  }
  const auto index = static_cast<std::uint32_t>(own_->tags.size());
  own_->tables.keys.push_back(std::move(key));
  own_->tables.values.push_back(std::move(value));
  own_->tags.push_back({index, index});
  tables_ = &own_->tables;
  tags_ = own_->tags;
}

}  // namespace orv_piece_map::mvt
