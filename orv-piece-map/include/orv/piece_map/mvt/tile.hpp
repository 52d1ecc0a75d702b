#pragma once
// A decoded vector tile: layers of features with properties and geometry in
// tile units. A layer holds its keys, values, tags and points once; its
// features are views into them, so decoding builds no per-feature strings,
// maps or part vectors.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orv/piece_map/expression/value.hpp"
#include "orv/piece_map/map_error.hpp"
#include "orv/piece_map/short_text.hpp"

namespace orv_piece_map::mvt {

using expression::ExprValue;

enum class GeometryType : std::uint8_t { Unknown = 0, Point = 1, LineString = 2, Polygon = 3 };

// The name a style's expressions and a tile's JSON description give the type.
constexpr std::string_view geometry_type_name(GeometryType type) {
  switch (type) {
    case GeometryType::Point: return "Point";
    case GeometryType::LineString: return "LineString";
    case GeometryType::Polygon: return "Polygon";
    default: return "Unknown";
  }
}

struct TilePoint {
  double x = 0, y = 0;
  friend bool operator==(const TilePoint&, const TilePoint&) = default;
};

// A layer's own tables: every key and value once, in the tile's order.
struct PropertyTables {
  std::vector<std::string> keys;
  std::vector<ExprValue> values;
};

struct PropertyTag {
  std::uint32_t key = 0, value = 0;  // indexes into the tables
};

// The properties of one feature by name: (key, value) index pairs into its
// layer's tables, each key once. A feature built by hand (tests, tools) adds
// entries with emplace() into tables of its own.
class FeatureProperties {
 public:
  struct Entry {
    std::string_view key;
    const ExprValue& value;
  };
  class Iterator {
   public:
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    Iterator() = default;
    Iterator(const FeatureProperties* owner, std::size_t i) : owner_(owner), i_(i) {}
    Entry operator*() const { return owner_->entry(i_); }
    Iterator& operator++() { return ++i_, *this; }
    Iterator operator++(int) { return Iterator(owner_, i_++); }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.i_ == b.i_; }

   private:
    const FeatureProperties* owner_ = nullptr;
    std::size_t i_ = 0;
  };

  FeatureProperties() = default;
  FeatureProperties(const PropertyTables& tables, std::span<const PropertyTag> tags) : tables_(&tables), tags_(tags) {}
  FeatureProperties(const FeatureProperties& other);
  FeatureProperties& operator=(const FeatureProperties& other);
  FeatureProperties(FeatureProperties&&) noexcept = default;
  FeatureProperties& operator=(FeatureProperties&&) noexcept = default;
  ~FeatureProperties() = default;

  // Null when the feature has no such property.
  const ExprValue* find(std::string_view key) const {
    if (!tables_) return nullptr;
    for (const PropertyTag& tag : tags_)
      if (short_text_equal(tables_->keys[tag.key], key)) return &tables_->values[tag.value];
    return nullptr;
  }
  // Throws std::out_of_range when absent.
  const ExprValue& at(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  std::size_t size() const { return tags_.size(); }
  bool empty() const { return tags_.empty(); }
  Entry entry(std::size_t i) const { return {tables_->keys[tags_[i].key], tables_->values[tags_[i].value]}; }
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, tags_.size()); }

  // Adds a property unless the key is already present, as a map's emplace.
  void emplace(std::string key, ExprValue value);

 private:
  // Tables of a hand-built feature.
  struct Owned {
    PropertyTables tables;
    std::vector<PropertyTag> tags;
  };
  const PropertyTables* tables_ = nullptr;
  std::span<const PropertyTag> tags_;
  std::unique_ptr<Owned> own_;
};

// A feature's geometry: all points in one buffer, split into parts (a point
// per part for points, a line string per part for lines, a ring per part for
// polygons).
class TileGeometry {
 public:
  TileGeometry() = default;
  TileGeometry(std::span<const TilePoint> points, std::span<const std::uint32_t> part_ends)
      : points_(points), part_ends_(part_ends) {}

  std::span<const TilePoint> points() const { return points_; }
  std::size_t part_count() const { return part_ends_.size(); }
  std::span<const TilePoint> part(std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : part_ends_[i - 1];
    return points_.subspan(begin, part_ends_[i] - begin);
  }
  auto parts() const {
    return std::views::iota(std::size_t{0}, part_count()) |
           std::views::transform([this](std::size_t i) { return part(i); });
  }

 private:
  std::span<const TilePoint> points_;
  std::span<const std::uint32_t> part_ends_;  // relative to points_, one past each part's last point
};

struct TileFeature {
  std::optional<ExprValue> id;  // a Number when the feature has an id
  FeatureProperties properties;
  GeometryType type = GeometryType::Unknown;
  TileGeometry geometry;
};

// Leaves the elements a resize adds unwritten: the decoder makes room for a
// run of points and writes each itself, so zeroing them first is wasted.
template <class T>
struct UnzeroedAllocator : std::allocator<T> {
  UnzeroedAllocator() = default;
  template <class U>
  UnzeroedAllocator(const UnzeroedAllocator<U>&) noexcept {}
  template <class U>
  void construct(U*) noexcept {}
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// What a layer's features point into; shared by the layer's copies and kept
// apart from them, so moving a layer leaves every feature's view in place.
struct LayerStorage {
  PropertyTables tables;
  std::vector<PropertyTag> tags;
  std::vector<TilePoint, UnzeroedAllocator<TilePoint>> points;
  std::vector<std::uint32_t> part_ends;
};

struct TileLayer {
  std::string name;
  std::vector<TileFeature> features;
  std::uint32_t version = 1;
  std::uint32_t extent = 4096;  // never 0
  std::shared_ptr<const LayerStorage> storage;
};

// Decodes a whole tile; the first failure ends it with
// MapError::Invalid("mvt: <message>") and no partial tile.
std::expected<std::vector<TileLayer>, MapError> decode_tile(std::span<const std::uint8_t> bytes);

}  // namespace orv_piece_map::mvt
