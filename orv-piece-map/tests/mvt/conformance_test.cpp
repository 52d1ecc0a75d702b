// The public vector tile fixture suite (fetched into .cache/ by scripts/setup).
// Every numbered fixture gets the suite's verdict for version 2 tiles, unless
// it is listed below: a tile that decodes must hold the layers, properties,
// ids, types and geometry of the fixture's own JSON description, and a tile
// that is refused must be refused with the decoder's message for it. The
// suite's real-world tiles must all decode.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "orv/json/parse.hpp"
#include "orv/piece_map/mvt/tile.hpp"
#include "orv/testing/file_contents.hpp"
#include "orv/testing/source_root.hpp"

namespace orv_piece_map::mvt {
namespace {

namespace fs = std::filesystem;

enum class Outcome {
  Decodes,           // and matches the fixture's description
  DecodesOtherwise,  // the description is not what the tile holds as read here
  Refused,
};

struct OwnVerdict {
  Outcome outcome;
  std::string_view reason;
};

// Fixtures whose outcome is not the suite's plain verdict: those whose error
// the suite calls recoverable (a decoder may read past it or refuse the
// tile), and those read otherwise on purpose. Fields of another wire type
// than their own are skipped like unknown fields, so their defaults hold.
const std::map<std::string, OwnVerdict, std::less<>> kOwnVerdicts = {
    {"003", {Outcome::Decodes, "a feature without a geometry type is Unknown"}},
    {"004", {Outcome::Decodes, "a feature without geometry has no parts"}},
    {"005", {Outcome::Refused, "an odd number of tag integers cannot be paired"}},
    {"006", {Outcome::Refused, "there is no geometry type beyond Polygon"}},
    {"007", {Outcome::Decodes, "a version sent as text is skipped: version 1"}},
    {"008", {Outcome::Decodes, "an extent sent as text is skipped: extent 4096"}},
    {"010", {Outcome::Decodes, "a string value sent as a varint is skipped: Null"}},
    {"011", {Outcome::Decodes, "an unknown value field is skipped: Null"}},
    {"012", {Outcome::Decodes, "the version is kept as read, not interpreted"}},
    {"015", {Outcome::Decodes, "layer names need not be unique"}},
    {"024", {Outcome::Decodes, "a layer without a version is version 1"}},
    {"026", {Outcome::Decodes, "an unknown value field is skipped: Null"}},
    {"030", {Outcome::DecodesOtherwise, "both geometry fields are read, one stream of two points"}},
    {"045", {Outcome::Refused, "a MoveTo with half its coordinates overruns the stream"}},
    {"046", {Outcome::Decodes, "repeated points are kept: geometry is not checked for validity"}},
    {"047", {Outcome::Decodes, "the count of a ClosePath is not used"}},
    {"048", {Outcome::Decodes, "the count of a ClosePath is not used"}},
    {"057", {Outcome::Refused, "a count past the integers that follow overruns the stream"}},
    {"061", {Outcome::Decodes, "ClosePath on a line string does nothing"}},
};

// The message of every fixture that is refused (without "invalid: mvt: ").
const std::map<std::string, std::string, std::less<>> kRefusals = {
    {"005", "feature tags are not key/value pairs"},
    {"006", "geometry type 8"},
    // The keys are varints, skipped: the layer has none.
    {"013", "tag key index 0 out of range"},
    {"014", "layer without a name"},
    {"023", "layer without a name"},
    {"040", "tag key index 2 out of range"},
    // Floats read as varints.
    {"041", "tag key index 106 out of range"},
    {"042", "tag value index 2 out of range"},
    // A ClosePath first (nothing to close on a point), then a LineTo of six
    // points with one integer.
    {"044", "geometry command overruns the stream"},
    {"045", "geometry command overruns the stream"},
    {"051", "geometry command overruns the stream"},
    {"052", "geometry command overruns the stream"},
    {"057", "geometry command overruns the stream"},
    {"058", "geometry command overruns the stream"},
};

fs::path suite_directory() {
  return orv::testing::source_root() / ".cache" / "mvt-fixtures";
}

std::span<const std::uint8_t> bytes_of(const std::string& data) {
  return {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
}

// A gzip member inflated; empty (with a failure recorded) when it is corrupt.
std::string gunzip(const std::string& packed, const fs::path& path) {
  z_stream stream{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
    ADD_FAILURE() << "zlib does not start";
    return {};
  }
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = static_cast<uInt>(packed.size());
  std::string out;
  int status = Z_OK;
  while (status == Z_OK) {
    char chunk[1 << 16];
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - stream.avail_out);
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END) {
    ADD_FAILURE() << path << " does not inflate (zlib status " << status << ")";
    return {};
  }
  return out;
}

const orv_json::Array& array_at(const orv_json::Value& object, std::string_view name) {
  static const orv_json::Array none{};
  const orv_json::Value* member = object.find(name);
  return member && member->as_array() ? *member->as_array() : none;
}

// An integer field of the description, or the default where it is absent or
// not an integer: the tile then sends it (a version as text) in a wire type
// the decoder skips.
std::uint64_t integer_or(const orv_json::Value& object, std::string_view name, std::uint64_t fallback) {
  const orv_json::Value* member = object.find(name);
  const auto integer = member ? member->as_u64() : std::nullopt;
  return integer.value_or(fallback);
}

// A value message as described: its one member's kind and value. A member
// the decoder does not know, or whose value does not suit its kind, is Null;
// some descriptions give a string of digits as a number.
ExprValue value_of(const orv_json::Value& described) {
  const orv_json::Object* members = described.as_object();
  if (!members || members->size() != 1) return ExprValue();
  const auto& [kind, value] = *members->begin();
  const std::string_view name = kind;
  if (name == "string_value" && value.as_string()) return ExprValue(std::string(*value.as_string()));
  if (name == "string_value" && value.as_u64()) return ExprValue(std::to_string(*value.as_u64()));
  if (name == "bool_value" && value.as_bool()) return ExprValue(*value.as_bool());
  if (const auto number = value.as_double()) {
    if (name == "float_value") return ExprValue(static_cast<double>(static_cast<float>(*number)));
    if (name == "double_value" || name == "int_value" || name == "uint_value" || name == "sint_value")
      return ExprValue(*number);
  }
  return ExprValue();
}

using Properties = std::map<std::string, ExprValue, std::less<>>;
using Parts = std::vector<std::vector<TilePoint>>;

std::string describe(const Properties& properties) {
  std::string text;
  for (const auto& [key, value] : properties) text += key + "=" + value.to_json() + " ";
  return text;
}

// The geometry integers as drawn: a cursor carried from command to command,
// a part per MoveTo (per point for points), rings closed explicitly.
Parts parts_of(const orv_json::Array& integers, GeometryType type) {
  const auto zigzag = [&](std::size_t i) {
    const std::uint64_t v = integers[i].as_u64().value_or(0);
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
  };
  Parts parts;
  std::int64_t x = 0, y = 0;
  for (std::size_t i = 0; i < integers.size();) {
    const std::uint64_t command = integers[i++].as_u64().value_or(0);
    const std::uint64_t id = command & 7, count = command >> 3;
    if (id == 7) {
      if (type == GeometryType::Polygon && !parts.empty() && !parts.back().empty() &&
          !(parts.back().back() == parts.back().front()))
        parts.back().push_back(parts.back().front());
      continue;
    }
    if ((id != 1 && id != 2) || (id == 2 && parts.empty()) || count > (integers.size() - i) / 2) {
      ADD_FAILURE() << "the description's geometry is malformed at integer " << i - 1;
      return parts;
    }
    for (std::uint64_t k = 0; k < count; ++k, i += 2) {
      x += zigzag(i);
      y += zigzag(i + 1);
      if (id == 1 || type == GeometryType::Point) parts.emplace_back();
      parts.back().push_back({static_cast<double>(x), static_cast<double>(y)});
    }
  }
  return parts;
}

void expect_feature(const TileFeature& feature, const orv_json::Value& described,
                    const std::vector<std::string>& keys, const orv_json::Array& values) {
  const orv_json::Value* id = described.find("id");
  if (id) {
    EXPECT_EQ(feature.id, ExprValue(id->as_double().value_or(-1)));
  } else {
    EXPECT_FALSE(feature.id.has_value());
  }

  const auto type = static_cast<GeometryType>(integer_or(described, "type", 0));
  EXPECT_EQ(feature.type, type);

  Properties expected;
  const orv_json::Array& tags = array_at(described, "tags");
  for (std::size_t i = 0; i + 1 < tags.size(); i += 2) {
    const std::size_t key = tags[i].as_u64().value_or(keys.size());
    const std::size_t value = tags[i + 1].as_u64().value_or(values.size());
    ASSERT_LT(key, keys.size());
    ASSERT_LT(value, values.size());
    expected.insert_or_assign(keys[key], value_of(values[value]));
  }
  Properties decoded;
  for (const auto& entry : feature.properties) decoded.emplace(std::string(entry.key), entry.value);
  EXPECT_TRUE(decoded == expected) << "decoded " << describe(decoded) << "\ndescribed " << describe(expected);

  Parts parts;
  for (auto part : feature.geometry.parts()) parts.emplace_back(part.begin(), part.end());
  const Parts described_parts = parts_of(array_at(described, "geometry"), type);
  EXPECT_TRUE(parts == described_parts) << "the geometry differs: " << parts.size() << " parts decoded, "
                                        << described_parts.size() << " described";
}

void expect_tile(const std::vector<TileLayer>& layers, const orv_json::Value& description) {
  const orv_json::Array& described_layers = array_at(description, "layers");
  ASSERT_EQ(layers.size(), described_layers.size());
  for (std::size_t l = 0; l < layers.size(); ++l) {
    const TileLayer& layer = layers[l];
    const orv_json::Value& described = described_layers[l];
    const orv_json::Value* name = described.find("name");
    ASSERT_TRUE(name && name->as_string());
    EXPECT_EQ(layer.name, name->as_string()->view());
    EXPECT_EQ(layer.version, integer_or(described, "version", 1));
    EXPECT_EQ(layer.extent, integer_or(described, "extent", 4096));

    std::vector<std::string> keys;
    for (const orv_json::Value& key : array_at(described, "keys"))
      keys.emplace_back(key.as_string() ? key.as_string()->view() : "");
    const orv_json::Array& features = array_at(described, "features");
    ASSERT_EQ(layer.features.size(), features.size()) << "layer " << layer.name;
    for (std::size_t f = 0; f < features.size(); ++f) {
      SCOPED_TRACE("layer " + layer.name + ", feature " + std::to_string(f));
      expect_feature(layer.features[f], features[f], keys, array_at(described, "values"));
    }
  }
}

void expect_outcome(const fs::path& dir, const std::string& fixture, Outcome outcome) {
  const std::string tile = orv::testing::file_contents(dir / "tile.mvt");
  const auto decoded = decode_tile(bytes_of(tile));
  if (outcome == Outcome::Refused) {
    const auto message = kRefusals.find(fixture);
    ASSERT_NE(message, kRefusals.end()) << "refused, with no message listed";
    EXPECT_EQ(decoded ? "decoded" : decoded.error().to_string(), "invalid: mvt: " + message->second);
    return;
  }
  ASSERT_TRUE(decoded) << decoded.error().to_string();
  if (outcome == Outcome::DecodesOtherwise) return;
  const auto description = orv_json::parse(orv::testing::file_contents(dir / "tile.json"));
  ASSERT_TRUE(description) << "its tile.json does not read";
  expect_tile(*decoded, *description);
}

TEST(MvtConformance, EveryFixtureOfThePublicSuiteGetsItsVerdict) {
  const fs::path directory = suite_directory();
  ASSERT_TRUE(fs::exists(directory / ".complete"))
      << "the vector tile fixtures are missing from " << directory
      << "; run scripts/setup (it fetches the npm package @mapbox/mvt-fixtures)";

  std::vector<std::string> fixtures;
  for (const auto& entry : fs::directory_iterator(directory / "fixtures"))
    if (fs::exists(entry.path() / "tile.mvt")) fixtures.push_back(entry.path().filename().string());
  std::sort(fixtures.begin(), fixtures.end());
  ASSERT_GE(fixtures.size(), 74u) << "the suite in " << directory << " looks incomplete";

  std::size_t listed_seen = 0, refusals_seen = 0;
  for (const std::string& fixture : fixtures) {
    const auto own = kOwnVerdicts.find(fixture);
    SCOPED_TRACE("fixture " + fixture +
                 (own != kOwnVerdicts.end() ? " (" + std::string(own->second.reason) + ")" : std::string()));
    const fs::path dir = directory / "fixtures" / fixture;
    const auto info = orv_json::parse(orv::testing::file_contents(dir / "info.json"));
    const orv_json::Value* validity = info ? info->find("validity") : nullptr;
    const orv_json::Value* valid = validity ? validity->find("v2") : nullptr;
    const orv_json::Value* error = validity ? validity->find("error") : nullptr;
    if (!valid || !valid->as_bool()) {
      ADD_FAILURE() << "its info.json gives no v2 verdict";
      continue;
    }

    Outcome outcome = Outcome::Decodes;
    if (own != kOwnVerdicts.end()) {
      ++listed_seen;
      outcome = own->second.outcome;
    } else if (!*valid->as_bool()) {
      if (!error || !error->as_string() || error->as_string()->view() != "fatal") {
        ADD_FAILURE() << "the suite leaves this invalid tile to the decoder, and it is not listed";
        continue;
      }
      outcome = Outcome::Refused;
    }
    if (outcome == Outcome::Refused) refusals_seen += kRefusals.contains(fixture);
    expect_outcome(dir, fixture, outcome);
  }
  EXPECT_EQ(listed_seen, kOwnVerdicts.size()) << "the table names fixtures that the suite does not have";
  EXPECT_EQ(refusals_seen, kRefusals.size()) << "messages are listed for fixtures that are not refused";
}

TEST(MvtConformance, RealWorldTilesDecode) {
  const fs::path directory = suite_directory() / "real-world";
  ASSERT_TRUE(fs::exists(directory)) << "the vector tile fixtures are missing from " << directory
                                     << "; run scripts/setup (it fetches the npm package @mapbox/mvt-fixtures)";
  std::vector<fs::path> tiles;
  for (const auto& entry : fs::recursive_directory_iterator(directory))
    if (entry.is_regular_file()) tiles.push_back(entry.path());
  std::sort(tiles.begin(), tiles.end());
  ASSERT_GE(tiles.size(), 200u) << "the real-world tiles in " << directory << " look incomplete";

  std::size_t compressed = 0;
  for (const fs::path& path : tiles) {
    SCOPED_TRACE(path.string());
    std::string data = orv::testing::file_contents(path);
    if (data.starts_with("\x1f\x8b")) {
      ++compressed;
      data = gunzip(data, path);
    }
    const auto layers = decode_tile(bytes_of(data));
    ASSERT_TRUE(layers) << layers.error().to_string();
    EXPECT_FALSE(layers->empty());
    std::size_t features = 0;
    for (const TileLayer& layer : *layers) {
      EXPECT_FALSE(layer.name.empty());
      features += layer.features.size();
      for (const TileFeature& feature : layer.features) {
        EXPECT_NE(feature.type, GeometryType::Unknown) << "in layer " << layer.name;
        EXPECT_GT(feature.geometry.part_count(), 0u) << "in layer " << layer.name;
      }
    }
    EXPECT_GT(features, 0u);
  }
  EXPECT_GT(compressed, 0u) << "no gzip-compressed tile was read";
}

}  // namespace
}  // namespace orv_piece_map::mvt
