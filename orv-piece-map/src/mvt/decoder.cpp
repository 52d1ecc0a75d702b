#include <bit>
#include <cstring>
#include <limits>

#include "orv/base/utf8.hpp"
#include "orv/piece_map/mvt/tile.hpp"
#include "orv/piece_map/mvt/wire_reader.hpp"

namespace orv_piece_map::mvt {
namespace {

template <class T>
using Result = std::expected<T, std::string>;

#define ORV_MVT_TRY(var, expr)                               \
  auto var = (expr);                                         \
  if (!var) return std::unexpected(std::move(var.error()))

// Features hold their own copies of the layer's keys and values, so a small
// tile naming one long text from many features could ask for far more memory
// than it holds; the copies of one tile are bounded.
constexpr std::size_t kPropertyBudget = std::size_t{64} << 20;

std::size_t copied_size(const std::string& key, const ExprValue& value) {
  const std::string* text = value.as_string();
  return key.size() + (text ? text->size() : 0) + 16;
}

Result<std::string> owned_utf8(std::span<const std::uint8_t> bytes, std::string_view field) {
  std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!orv::utf8::is_valid(text)) return std::unexpected(std::string(field) + " is not UTF-8");
  return text;
}

std::int64_t zigzag(std::uint64_t v) {
  return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

Result<std::uint32_t> as_uint32(std::uint64_t v) {
  if (v > std::numeric_limits<std::uint32_t>::max()) return std::unexpected("uint32 out of range");
  return static_cast<std::uint32_t>(v);
}

Result<ExprValue> decode_value(std::span<const std::uint8_t> bytes) {
  WireReader reader(bytes);
  ExprValue value;
  for (;;) {
    ORV_MVT_TRY(key, reader.read_key());
    if (!*key) return value;
    const auto [field, type] = **key;
    if (field == 1 && type == WireType::LengthDelimited) {
      ORV_MVT_TRY(raw, reader.read_length_delimited());
      ORV_MVT_TRY(text, owned_utf8(*raw, "string value"));
      value = ExprValue(std::move(*text));
    } else if (field == 2 && type == WireType::Fixed32) {
      ORV_MVT_TRY(bits, reader.read_fixed32());
      value = ExprValue(static_cast<double>(std::bit_cast<float>(*bits)));
    } else if (field == 3 && type == WireType::Fixed64) {
      ORV_MVT_TRY(bits, reader.read_fixed64());
      value = ExprValue(std::bit_cast<double>(*bits));
    } else if (field >= 4 && field <= 7 && type == WireType::Varint) {
      ORV_MVT_TRY(v, reader.read_varint());
      if (field == 4) value = ExprValue(static_cast<double>(static_cast<std::int64_t>(*v)));
      if (field == 5) value = ExprValue(static_cast<double>(*v));
      if (field == 6) value = ExprValue(static_cast<double>(zigzag(*v)));
      if (field == 7) value = ExprValue(*v != 0);
    } else {
      ORV_MVT_TRY(skipped, reader.skip_field(type));
    }
  }
}

Result<void> decode_geometry(const std::vector<std::uint32_t>& commands, TileFeature& feature) {
  std::int64_t x = 0, y = 0;
  for (std::size_t i = 0; i < commands.size();) {
    const std::uint32_t c = commands[i++];
    const std::uint32_t id = c & 7, count = c >> 3;
    if (id == 1 || id == 2) {
      if (count == 0) return std::unexpected("geometry command with count 0");
      if (commands.size() - i < 2 * std::size_t{count})
        return std::unexpected("geometry command overruns the stream");
      if (id == 2 && feature.parts.empty()) return std::unexpected("LineTo before any MoveTo");
      for (std::uint32_t k = 0; k < count; ++k) {
        x += zigzag(commands[i++]);
        y += zigzag(commands[i++]);
        const TilePoint point{static_cast<double>(x), static_cast<double>(y)};
        if (id == 1 || feature.type == GeometryType::Point) feature.parts.push_back({point});
        else feature.parts.back().push_back(point);
      }
    } else if (id == 7) {
      if (feature.type == GeometryType::Polygon && !feature.parts.empty()) {
        auto& ring = feature.parts.back();
        if (!ring.empty() && !(ring.back() == ring.front())) ring.push_back(ring.front());
      }
    } else {
      return std::unexpected("geometry command " + std::to_string(id));
    }
  }
  return {};
}

Result<TileFeature> decode_feature(std::span<const std::uint8_t> bytes, const std::vector<std::string>& keys,
                                   const std::vector<ExprValue>& values, std::size_t& budget) {
  WireReader reader(bytes);
  TileFeature feature;
  std::vector<std::uint32_t> tags, geometry;
  for (;;) {
    ORV_MVT_TRY(key, reader.read_key());
    if (!*key) break;
    const auto [field, type] = **key;
    if (field == 1 && type == WireType::Varint) {
      ORV_MVT_TRY(id, reader.read_varint());
      feature.id = ExprValue(static_cast<double>(*id));
    } else if (field == 2 && (type == WireType::Varint || type == WireType::LengthDelimited)) {
      ORV_MVT_TRY(read, reader.read_packed_uint32(type, tags));
    } else if (field == 3 && type == WireType::Varint) {
      ORV_MVT_TRY(kind, reader.read_varint());
      if (*kind >= 4) return std::unexpected("geometry type " + std::to_string(*kind));
      feature.type = static_cast<GeometryType>(*kind);
    } else if (field == 4 && (type == WireType::Varint || type == WireType::LengthDelimited)) {
      ORV_MVT_TRY(read, reader.read_packed_uint32(type, geometry));
    } else {
      ORV_MVT_TRY(skipped, reader.skip_field(type));
    }
  }
  if (tags.size() % 2 != 0) return std::unexpected("feature tags are not key/value pairs");
  for (std::size_t i = 0; i < tags.size(); i += 2) {
    if (tags[i] >= keys.size()) return std::unexpected("tag key index " + std::to_string(tags[i]) + " out of range");
    if (tags[i + 1] >= values.size())
      return std::unexpected("tag value index " + std::to_string(tags[i + 1]) + " out of range");
    const std::size_t size = copied_size(keys[tags[i]], values[tags[i + 1]]);
    if (size > budget) return std::unexpected("feature properties larger than 64 MiB");
    budget -= size;
    feature.properties.insert_or_assign(keys[tags[i]], values[tags[i + 1]]);
  }
  ORV_MVT_TRY(decoded, decode_geometry(geometry, feature));
  return feature;
}

Result<TileLayer> decode_layer(std::span<const std::uint8_t> bytes, std::size_t& budget) {
  WireReader reader(bytes);
  TileLayer layer;
  std::optional<std::string> name;
  std::vector<std::string> keys;
  std::vector<ExprValue> values;
  std::vector<std::span<const std::uint8_t>> raw_features;
  for (;;) {
    ORV_MVT_TRY(key, reader.read_key());
    if (!*key) break;
    const auto [field, type] = **key;
    if (type == WireType::LengthDelimited && field >= 1 && field <= 4) {
      ORV_MVT_TRY(raw, reader.read_length_delimited());
      if (field == 1) {
        ORV_MVT_TRY(text, owned_utf8(*raw, "layer name"));
        name = std::move(*text);
      } else if (field == 2) {
        raw_features.push_back(*raw);
      } else if (field == 3) {
        ORV_MVT_TRY(text, owned_utf8(*raw, "key"));
        keys.push_back(std::move(*text));
      } else {
        ORV_MVT_TRY(value, decode_value(*raw));
        values.push_back(std::move(*value));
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
  layer.features.reserve(raw_features.size());
  for (auto raw : raw_features) {
    ORV_MVT_TRY(feature, decode_feature(raw, keys, values, budget));
    layer.features.push_back(std::move(*feature));
  }
  return layer;
}

Result<std::vector<TileLayer>> decode_layers(std::span<const std::uint8_t> bytes) {
  WireReader reader(bytes);
  std::vector<TileLayer> layers;
  std::size_t budget = kPropertyBudget;
  for (;;) {
    ORV_MVT_TRY(key, reader.read_key());
    if (!*key) return layers;
    if ((*key)->field == 3 && (*key)->type == WireType::LengthDelimited) {
      ORV_MVT_TRY(raw, reader.read_length_delimited());
      ORV_MVT_TRY(layer, decode_layer(*raw, budget));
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
