#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <variant>

#include <fmt/format.h>

#include "orv/base/utf8.hpp"
#include "orv/piece_map/mvt/tile.hpp"
#include "orv/piece_map/mvt/wire_reader.hpp"
#include "mvt/storage_pool.hpp"

namespace orv_piece_map::mvt {
namespace {

template <class T>
using Result = std::expected<T, std::string>;
using TagBuffer = decltype(LayerStorage::tags);

#define ORV_MVT_TRY(var, expr)                               \
  auto var = (expr);                                         \
  if (!var) return std::unexpected(std::move(var.error()))

// True when no byte has its high bit set, eight at a time: nearly every key
// and most values are ASCII, which is valid UTF-8 without a closer look.
bool is_ascii(std::string_view text) {
  std::size_t i = 0;
  for (std::uint64_t word; i + 8 <= text.size(); i += 8) {
    std::memcpy(&word, text.data() + i, 8);
    if (word & 0x8080808080808080ull) return false;
  }
  for (; i < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) & 0x80) return false;
  return true;
}

Result<std::string> owned_utf8(std::span<const std::uint8_t> bytes, std::string_view field) {
  std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!is_ascii(text) && !orv::utf8::is_valid(text)) return std::unexpected(std::string(field) + " is not UTF-8");
  return text;
}

constexpr std::int64_t zigzag(std::uint64_t v) {
  return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

// The zigzag value of each one-byte varint: the deltas of nearly all of a
// tile's points.
constexpr auto kSmallZigzag = [] {
  std::array<std::int8_t, 128> table{};
  for (std::uint64_t v = 0; v < table.size(); ++v) table[v] = static_cast<std::int8_t>(zigzag(v));
  return table;
}();

Result<std::uint32_t> as_uint32(std::uint64_t v) {
  if (v > std::numeric_limits<std::uint32_t>::max()) return std::unexpected("uint32 out of range");
  return static_cast<std::uint32_t>(v);
}

// Appends the value to the layer's table (a failure drops the table). The
// last of several fields wins; the value is built once, in place.
Result<void> decode_value(std::span<const std::uint8_t> bytes, std::vector<ExprValue>& values) {
  WireReader reader(bytes);
  std::variant<std::monostate, std::string_view, double, bool> last;
  for (;;) {
    ORV_MVT_TRY(key, reader.read_key());
    if (!*key) break;
    const auto& [field, type] = **key;
    if (field == 1 && type == WireType::LengthDelimited) {
      ORV_MVT_TRY(raw, reader.read_length_delimited());
      const std::string_view text(reinterpret_cast<const char*>(raw->data()), raw->size());
      if (!is_ascii(text) && !orv::utf8::is_valid(text)) return std::unexpected("string value is not UTF-8");
      last = text;
    } else if (field == 2 && type == WireType::Fixed32) {
      ORV_MVT_TRY(bits, reader.read_fixed32());
      last = static_cast<double>(std::bit_cast<float>(*bits));
    } else if (field == 3 && type == WireType::Fixed64) {
      ORV_MVT_TRY(bits, reader.read_fixed64());
      last = std::bit_cast<double>(*bits);
    } else if (field >= 4 && field <= 7 && type == WireType::Varint) {
      ORV_MVT_TRY(v, reader.read_varint());
      if (field == 4) last = static_cast<double>(static_cast<std::int64_t>(*v));
      if (field == 5) last = static_cast<double>(*v);
      if (field == 6) last = static_cast<double>(zigzag(*v));
      if (field == 7) last = *v != 0;
    } else {
      ORV_MVT_TRY(skipped, reader.skip_field(type));
    }
  }
  if (const auto* text = std::get_if<std::string_view>(&last)) values.emplace_back(std::string(*text));
  else if (const auto* number = std::get_if<double>(&last)) values.emplace_back(*number);
  else if (const auto* boolean = std::get_if<bool>(&last)) values.emplace_back(*boolean);
  else values.emplace_back();
  return {};
}

// Buffers kept from feature to feature and layer to layer, so a tile's
// features cost no allocations of their own.
struct LayerScratch {
  std::vector<std::span<const std::uint8_t>> raw_features;
  std::vector<std::uint32_t> tags, commands;
  // Per key: the first key with the same text, so a feature naming one text
  // twice keeps one entry.
  std::vector<std::uint32_t> canonical_key;
  // Per canonical key: where the current feature's tag for it is, valid
  // while its stamp is the feature's.
  struct KeySlot {
    std::uint32_t stamp = 0, slot = 0;
  };
  std::vector<KeySlot> key_slots;
  // A feature as read, built once the layer's buffers are complete.
  struct Feature {
    std::optional<double> id;
    GeometryType type = GeometryType::Unknown;
    // Where its tags, points and parts end; the previous feature's ends are
    // where they begin.
    std::size_t tag_end, point_end, part_end;
  };
  std::vector<Feature> features;
};

// The integers of a packed run, read in place: the one-byte varints that
// nearly all of a tile's are inline, longer ones and errors by the wire reader.
class PackedCursor {
 public:
  explicit PackedCursor(std::span<const std::uint8_t> bytes) : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}
  bool at_end() const { return p_ == end_; }
  // Requires !at_end().
  Result<std::uint32_t> next() {
    if (*p_ < 0x80) [[likely]]
      return *p_++;
    // Two bytes: a MoveTo's coordinates, a long LineTo's count, a value
    // index past 127.
    if (end_ - p_ >= 2 && p_[1] < 0x80) {
      const std::uint32_t v = (p_[0] & 0x7Fu) | (std::uint32_t{p_[1]} << 7);
      p_ += 2;
      return v;
    }
    return next_long();
  }
  // The next two integers when both are one-byte varints, as most of a
  // geometry's deltas are; false, with nothing read, otherwise.
  bool take_pair(std::uint32_t& a, std::uint32_t& b) {
    if (end_ - p_ < 2 || ((p_[0] | p_[1]) & 0x80)) return false;
    a = p_[0];
    b = p_[1];
    p_ += 2;
    return true;
  }
  // At least how many pairs remain, at most: an integer takes a byte or more.
  std::size_t pairs_bound() const { return static_cast<std::size_t>(end_ - p_) / 2; }
  // Whether `n` more integers follow: each ends at a byte with its high bit clear.
  bool holds(std::size_t n) const {
    return static_cast<std::size_t>(end_ - p_) >= n &&
           static_cast<std::size_t>(std::count_if(p_, end_, [](std::uint8_t b) { return b < 0x80; })) >= n;
  }
  // Up to `n` (at most pairs_bound()) pairs of zigzag deltas passed to `f`
  // decoded, while both are one-byte varints; how many.
  template <class F>
  std::size_t take_delta_pairs(std::size_t n, F f) {
    const std::uint8_t* p = p_;
    const std::uint8_t* const stop = p + 2 * n;
    for (; p != stop && !((p[0] | p[1]) & 0x80); p += 2) f(kSmallZigzag[p[0]], kSmallZigzag[p[1]]);
    const auto k = static_cast<std::size_t>(p - p_) / 2;
    p_ = p;
    return k;
  }

 private:
  [[gnu::noinline]] Result<std::uint32_t> next_long() {
    WireReader reader(std::span(p_, end_));
    ORV_MVT_TRY(v, reader.read_varint());
    p_ += reader.position();
    return as_uint32(*v);
  }

  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

// The same over integers already gathered.
class GatheredCursor {
 public:
  explicit GatheredCursor(const std::vector<std::uint32_t>& values) : values_(values) {}
  bool at_end() const { return i_ == values_.size(); }
  Result<std::uint32_t> next() { return values_[i_++]; }
  // The next two integers when there are two.
  bool take_pair(std::uint32_t& a, std::uint32_t& b) {
    if (values_.size() - i_ < 2) return false;
    a = values_[i_++];
    b = values_[i_++];
    return true;
  }
  std::size_t pairs_bound() const { return (values_.size() - i_) / 2; }
  bool holds(std::size_t n) const { return values_.size() - i_ >= n; }
  template <class F>
  std::size_t take_delta_pairs(std::size_t n, F f) {
    for (std::size_t k = 0; k < n; ++k, i_ += 2) f(zigzag(values_[i_]), zigzag(values_[i_ + 1]));
    return n;
  }

 private:
  const std::vector<std::uint32_t>& values_;
  std::size_t i_ = 0;
};

// A repeated integer field of a feature (tags, geometry). It is nearly
// always one packed run, read in place once the whole message has been
// seen; any other layout (single values, several runs) is gathered first.
class RepeatedField {
 public:
  explicit RepeatedField(std::vector<std::uint32_t>& gathered) : gathered_(gathered) { gathered_.clear(); }

  // Reads one occurrence; `reader` is over `message`, just past the key.
  Result<void> read(WireReader& reader, WireType type, std::span<const std::uint8_t> message) {
    if (type == WireType::LengthDelimited && !in_run_ && !gathering_) {
      run_start_ = reader.position();
      ORV_MVT_TRY(run, reader.read_length_delimited());
      run_ = *run;
      in_run_ = true;
      return {};
    }
    if (in_run_) {
      WireReader first(message.subspan(run_start_));
      ORV_MVT_TRY(read, first.read_packed_uint32(WireType::LengthDelimited, gathered_));
      in_run_ = false;
    }
    gathering_ = true;
    return reader.read_packed_uint32(type, gathered_);
  }

  // `f` called with a cursor over all the field's integers.
  template <class F>
  Result<void> visit(F f) const {
    return in_run_ ? f(PackedCursor(run_)) : f(GatheredCursor(gathered_));
  }

  // Where in the message the run read in place starts and the fault that
  // reading it there would have met; none when it reads cleanly. Only
  // looked at once something else has failed.
  std::optional<std::pair<std::size_t, std::string>> run_fault() const {
    if (!in_run_) return std::nullopt;
    std::vector<std::uint32_t> values;
    WireReader run(run_);
    while (!run.at_end())
      if (auto read = run.read_packed_uint32(WireType::Varint, values); !read) return std::pair(run_start_, read.error());
    return std::nullopt;
  }

  // How many integers the field holds, once run_fault() has found none.
  std::size_t count() const {
    return in_run_ ? static_cast<std::size_t>(std::ranges::count_if(run_, [](std::uint8_t b) { return b < 0x80; }))
                   : gathered_.size();
  }

 private:
  std::vector<std::uint32_t>& gathered_;
  std::span<const std::uint8_t> run_;
  std::size_t run_start_ = 0;
  bool in_run_ = false, gathering_ = false;
};

template <class Cursor>
Result<void> decode_geometry(Cursor commands, GeometryType type, LayerStorage& out) {
  std::int64_t x = 0, y = 0;
  const std::size_t first = out.points.size();
  bool in_part = false;
  std::size_t part_start = first;
  const auto end_part = [&] {
    if (in_part) out.part_ends.push_back(static_cast<std::uint32_t>(out.points.size() - first));
  };
  const auto parameter = [&]() -> Result<std::int64_t> {
    if (commands.at_end()) return std::unexpected("geometry command overruns the stream");
    ORV_MVT_TRY(v, commands.next());
    return zigzag(*v);
  };
  while (!commands.at_end()) {
    ORV_MVT_TRY(c, commands.next());
    const std::uint32_t id = *c & 7, count = *c >> 3;
    if (id == 1 || id == 2) {
      if (count == 0) return std::unexpected("geometry command with count 0");
      // The length comes first: a LineTo that overruns the stream is an
      // overrun wherever it stands.
      if (id == 2 && !in_part)
        return std::unexpected(commands.holds(2 * std::size_t{count}) ? "LineTo before any MoveTo"
                                                                      : "geometry command overruns the stream");
      // Every point but those of a line string's or ring's LineTo starts a part.
      const bool parts = id == 1 || type == GeometryType::Point;
      std::size_t k = 0;
      if (!parts) {
        // A line's or ring's run of points, the bulk of a tile: written in
        // one stretch, as far as its deltas are plain.
        const std::size_t base = out.points.size(), room = std::min<std::size_t>(count, commands.pairs_bound());
        out.points.resize(base + room);
        TilePoint* to = out.points.data() + base;
        k = commands.take_delta_pairs(room, [&](std::int64_t dx, std::int64_t dy) {
          x += dx;
          y += dy;
          *to++ = {static_cast<double>(x), static_cast<double>(y)};
        });
        out.points.resize(base + k);
      }
      for (; k < count; ++k) {
        if (std::uint32_t dx, dy; commands.take_pair(dx, dy)) {
          x += zigzag(dx);
          y += zigzag(dy);
        } else {
          ORV_MVT_TRY(long_dx, parameter());
          ORV_MVT_TRY(long_dy, parameter());
          x += *long_dx;
          y += *long_dy;
        }
        if (parts) {
          end_part();
          in_part = true;
          part_start = out.points.size();
        }
        out.points.push_back({static_cast<double>(x), static_cast<double>(y)});
      }
    } else if (id == 7) {
      if (type == GeometryType::Polygon && in_part && !(out.points.back() == out.points[part_start]))
        out.points.push_back(out.points[part_start]);
    } else {
      return std::unexpected("geometry command " + std::to_string(id));
    }
  }
  end_part();
  return {};
}

[[gnu::noinline]] std::string tag_out_of_range(std::uint32_t key_index, std::size_t key_count,
                                              std::uint32_t value_index) {
  return key_index >= key_count ? "tag key index " + std::to_string(key_index) + " out of range"
                                : "tag value index " + std::to_string(value_index) + " out of range";
}

// Adds the feature's tags to the layer's, each key once with its last value.
template <class Cursor>
Result<void> add_tags(Cursor tags, std::size_t value_count, std::uint32_t stamp, LayerScratch& scratch,
                      TagBuffer& out) {
  const std::size_t begin = out.size();
  const std::size_t key_count = scratch.canonical_key.size();
  while (!tags.at_end()) {
    std::uint32_t key_index, value_index;
    if (!tags.take_pair(key_index, value_index)) {
      ORV_MVT_TRY(k, tags.next());
      if (tags.at_end()) return std::unexpected("feature tags are not key/value pairs");
      ORV_MVT_TRY(v, tags.next());
      key_index = *k;
      value_index = *v;
    }
    if (key_index >= key_count || value_index >= value_count) [[unlikely]]
      return std::unexpected(tag_out_of_range(key_index, key_count, value_index));
    const std::uint32_t key = scratch.canonical_key[key_index];
    LayerScratch::KeySlot& slot = scratch.key_slots[key];
    if (slot.stamp == stamp) {
      out[begin + slot.slot].value = value_index;
    } else {
      slot = {stamp, static_cast<std::uint32_t>(out.size() - begin)};
      out.push_back({key, value_index});
    }
  }
  return {};
}

Result<void> read_feature_fields(WireReader& reader, std::span<const std::uint8_t> bytes,
                                 LayerScratch::Feature& feature, RepeatedField& tags, RepeatedField& geometry) {
  for (;;) {
    ORV_MVT_TRY(key, reader.read_key());
    if (!*key) break;
    const auto& [field, type] = **key;
    const bool repeated = type == WireType::Varint || type == WireType::LengthDelimited;
    if (field == 1 && type == WireType::Varint) {
      ORV_MVT_TRY(id, reader.read_varint());
      feature.id = static_cast<double>(*id);
    } else if (field == 2 && repeated) {
      ORV_MVT_TRY(read, tags.read(reader, type, bytes));
    } else if (field == 3 && type == WireType::Varint) {
      ORV_MVT_TRY(kind, reader.read_varint());
      if (*kind >= 4) return std::unexpected("geometry type " + std::to_string(*kind));
      feature.type = static_cast<GeometryType>(*kind);
    } else if (field == 4 && repeated) {
      ORV_MVT_TRY(read, geometry.read(reader, type, bytes));
    } else {
      ORV_MVT_TRY(skipped, reader.skip_field(type));
    }
  }
  return {};
}

// The fault of the tags or geometry run that comes first in the message:
// read where they stand, they would have failed before anything after them.
std::optional<std::string> earliest_run_fault(const RepeatedField& tags, const RepeatedField& geometry) {
  auto first = tags.run_fault(), second = geometry.run_fault();
  if (second && (!first || second->first < first->first)) first = std::move(second);
  if (!first) return std::nullopt;
  return std::move(first->second);
}

Result<void> decode_feature(std::span<const std::uint8_t> bytes, std::uint32_t stamp, LayerScratch& scratch,
                            LayerStorage& storage) {
  LayerScratch::Feature feature;
  WireReader reader(bytes);
  RepeatedField tags(scratch.tags), geometry(scratch.commands);
  if (auto read = read_feature_fields(reader, bytes, feature, tags, geometry); !read)
    return std::unexpected(earliest_run_fault(tags, geometry).value_or(std::move(read.error())));
  const std::size_t value_count = storage.tables.values.size();
  if (auto tagged = tags.visit([&](auto cursor) { return add_tags(cursor, value_count, stamp, scratch, storage.tags); });
      !tagged) {
    // The pairs are checked as they are read: an odd count found at the end
    // still comes before a bad index.
    if (auto fault = earliest_run_fault(tags, geometry)) return std::unexpected(std::move(*fault));
    if (tags.count() % 2 != 0) return std::unexpected("feature tags are not key/value pairs");
    return std::unexpected(std::move(tagged.error()));
  }
  if (auto decoded = geometry.visit([&](auto cursor) { return decode_geometry(cursor, feature.type, storage); });
      !decoded)
    return std::unexpected(earliest_run_fault(tags, geometry).value_or(std::move(decoded.error())));
  feature.tag_end = storage.tags.size();
  feature.point_end = storage.points.size();
  feature.part_end = storage.part_ends.size();
  scratch.features.push_back(feature);
  return {};
}

// Points every key at the first key of the same text.
void index_keys(const std::vector<std::string>& keys, LayerScratch& scratch) {
  std::unordered_map<std::string_view, std::uint32_t> first;
  first.reserve(keys.size());
  scratch.canonical_key.resize(keys.size());
  for (std::uint32_t i = 0; i < keys.size(); ++i) scratch.canonical_key[i] = first.try_emplace(keys[i], i).first->second;
  scratch.key_slots.assign(keys.size(), {});
}

// An empty feature takes two bytes of a tile and well over a hundred once
// decoded: without a cap, a tile within the inflate limit could take
// gigabytes. Real tiles hold far fewer.
constexpr std::size_t kMaxFeaturesPerTile = 500'000;

// The same for what the tile takes decoded: two bytes of key or of points
// take ten to twenty times that, so a tile within the inflate limit could
// take a GiB. Dense real tiles take a few tens of MiB.
constexpr std::size_t kMaxDecodedBytes = std::size_t{128} << 20;
// At most what a feature's bytes take decoded: two bytes make a point and
// the end of its part (20 bytes), one byte closes a ring (16).
constexpr std::size_t kMaxFeatureGrowth = 16;

// What is left of the tile's bounds, charged as the layers are decoded.
struct TileBudget {
  std::size_t features = kMaxFeaturesPerTile, bytes = kMaxDecodedBytes;
  // Whether `n` more bytes fit; they are charged when they do.
  bool take(std::size_t n) {
    if (n > bytes) [[unlikely]]
      return false;
    bytes -= n;
    return true;
  }
};

[[gnu::noinline]] std::string too_large() {
  return fmt::format("tile decoding to more than {} MiB", kMaxDecodedBytes >> 20);
}

std::size_t decoded_bytes(const LayerStorage& s) {
  return s.tags.size() * sizeof(PropertyTag) + s.points.size() * sizeof(TilePoint) +
         s.part_ends.size() * sizeof(std::uint32_t);
}

Result<TileLayer> decode_layer(std::span<const std::uint8_t> bytes, LayerScratch& scratch, TileBudget& budget) {
  // An empty layer takes four bytes of tile and some two hundred decoded.
  if (!budget.take(sizeof(TileLayer) + sizeof(LayerStorage))) return std::unexpected(too_large());
  WireReader reader(bytes);
  TileLayer layer;
  auto storage = acquire_layer_storage();
  std::optional<std::string> name;
  scratch.raw_features.clear();
  for (;;) {
    ORV_MVT_TRY(key, reader.read_key());
    if (!*key) break;
    const auto& [field, type] = **key;
    if (type == WireType::LengthDelimited && field >= 1 && field <= 4) {
      ORV_MVT_TRY(raw, reader.read_length_delimited());
      if (field == 1) {
        ORV_MVT_TRY(text, owned_utf8(*raw, "layer name"));
        if (!budget.take(text->size())) return std::unexpected(too_large());
        name = std::move(*text);
      } else if (field == 2) {
        if (scratch.raw_features.size() == budget.features)
          return std::unexpected(fmt::format("tile with more than {} features", kMaxFeaturesPerTile));
        scratch.raw_features.push_back(*raw);
      } else if (field == 3) {
        ORV_MVT_TRY(text, owned_utf8(*raw, "key"));
        if (!budget.take(sizeof(std::string) + text->size())) return std::unexpected(too_large());
        storage->tables.keys.push_back(std::move(*text));
      } else {
        ORV_MVT_TRY(decoded, decode_value(*raw, storage->tables.values));
        if (!budget.take(sizeof(ExprValue) + raw->size())) return std::unexpected(too_large());
      }
    } else if (type == WireType::Varint && (field == 5 || field == 15)) {
      ORV_MVT_TRY(v, reader.read_varint());
      ORV_MVT_TRY(number, as_uint32(*v));
      (field == 5 ? layer.extent : layer.version) = *number;
    } else {
      ORV_MVT_TRY(skipped, reader.skip_field(type));
    }
  }
  if (!name) return std::unexpected("layer without a name");
  if (layer.extent == 0) return std::unexpected("layer extent 0");
  layer.name = std::move(*name);
  index_keys(storage->tables.keys, scratch);
  scratch.features.clear();
  // A tag takes two bytes or more, a point mostly two: sized from the
  // features' bytes, the buffers rarely grow while decoding.
  std::size_t feature_bytes = 0;
  for (auto raw : scratch.raw_features) feature_bytes += raw.size();
  storage->tags.reserve(std::min(feature_bytes / 4, budget.bytes / sizeof(PropertyTag)));
  storage->points.reserve(std::min(feature_bytes / 2, budget.bytes / sizeof(TilePoint)));
  storage->part_ends.reserve(scratch.raw_features.size());
  std::uint32_t stamp = 0;
  std::size_t charged = 0;
  for (auto raw : scratch.raw_features) {
    // Checked before the feature can grow the buffers, charged with what it took.
    if (raw.size() * kMaxFeatureGrowth > budget.bytes) [[unlikely]]
      return std::unexpected(too_large());
    ORV_MVT_TRY(decoded, decode_feature(raw, ++stamp, scratch, *storage));
    const std::size_t taken = decoded_bytes(*storage);
    if (!budget.take(taken - charged)) return std::unexpected(too_large());
    charged = taken;
  }
  // The buffers are complete: the features' views into them stay valid.
  // Each feature is written once, in order.
  const std::span<const PropertyTag> tags = storage->tags;
  const std::span<const TilePoint> points = storage->points;
  const std::span<const std::uint32_t> part_ends = storage->part_ends;
  layer.features.reserve(scratch.features.size());
  std::size_t tag_begin = 0, point_begin = 0, part_begin = 0;
  for (const LayerScratch::Feature& f : scratch.features) {
    // Built in place: a value moved in would cost a move and a destruction.
    TileFeature& feature = layer.features.emplace_back();
    if (f.id) feature.id.emplace(*f.id);
    feature.properties = FeatureProperties(storage->tables, tags.subspan(tag_begin, f.tag_end - tag_begin));
    feature.type = f.type;
    feature.geometry = TileGeometry(points.subspan(point_begin, f.point_end - point_begin),
                                    part_ends.subspan(part_begin, f.part_end - part_begin));
    tag_begin = f.tag_end, point_begin = f.point_end, part_begin = f.part_end;
  }
  layer.storage = std::move(storage);
  budget.features -= scratch.raw_features.size();
  return layer;
}

Result<std::vector<TileLayer>> decode_layers(std::span<const std::uint8_t> bytes) {
  WireReader reader(bytes);
  std::vector<TileLayer> layers;
  LayerScratch scratch;
  TileBudget budget;
  for (;;) {
    ORV_MVT_TRY(key, reader.read_key());
    if (!*key) return layers;
    if ((*key)->field == 3 && (*key)->type == WireType::LengthDelimited) {
      ORV_MVT_TRY(raw, reader.read_length_delimited());
      ORV_MVT_TRY(layer, decode_layer(*raw, scratch, budget));
      layers.push_back(std::move(*layer));
    } else {
      ORV_MVT_TRY(skipped, reader.skip_field((*key)->type));
    }
  }
}

#undef ORV_MVT_TRY

}  // namespace

std::expected<std::vector<TileLayer>, MapError> decode_tile(std::span<const std::uint8_t> bytes) {
  auto layers = decode_layers(bytes);
  if (!layers) return std::unexpected(MapError::invalid("mvt: " + layers.error()));
  return std::move(*layers);
}

}  // namespace orv_piece_map::mvt
