/*
 * Builds JSON texts in memory for benchmarks to parse, by appending formatted pieces to a string.
 * Three of the builders fill their templates from a generator they create afresh, so a call
 * repeats the same draws whatever was called before it; the digit array and the wide object are
 * computed from the index alone. The map style joins layers drawn from one shared generator, then
 * is parsed and written out again with indentation. The other texts are returned just as they were
 * assembled.
 */
#include "documents.hpp"

#include <cstdint>
#include <iterator>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace orv_json_bench {
namespace {

// xorshift64: cheap, deterministic, good enough to vary the fields.
struct Random {
  // Must not be zero: the shifts and xors would then yield zero forever.
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  // Returns 0 to bound - 1, so bound must not be zero.
  std::uint64_t operator()(std::uint64_t bound) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state % bound;
  }
};

constexpr const char* kLayerKinds[] = {"line", "fill", "symbol", "circle"};
constexpr const char* kSourceLayers[] = {"transportation", "water", "landuse", "building",
                                         "place", "poi", "boundary", "park"};

// Takes the generator by reference so that successive layers continue one sequence; a copy would
// give each layer the same draws.
std::string layer(Random& random, std::size_t i) {
  // The bounds here and on the next line equal the array lengths, so change them together with the
  // arrays.
  const char* kind = kLayerKinds[random(4)];
  const char* source_layer = kSourceLayers[random(8)];
  // Doubled braces come out as single ones. This part leaves the layer object open after a comma,
  // and the branch below must close it. minzoom is 0 to 9 and maxzoom 14 to 22, so the range is
  // never inverted.
  std::string text = fmt::format(
      R"~({{"id":"{}-{}-{}","type":"{}","source":"openmaptiles","source-layer":"{}",)~"
      R"~("minzoom":{},"maxzoom":{},"filter":["all",["==","$type","{}"],)~"
      R"~(["in","class","primary","secondary","tertiary"],["!=","brunnel","tunnel"]],)~",
      source_layer, kind, i, kind, source_layer, random(10), 14 + random(9),
      random(2) ? "LineString" : "Polygon");
  if (std::string_view(kind) == "symbol") {
    // The first stop's zoom is 6 to 13 and the second's 14 to 19, which keeps them ascending.
    // Colours are padded to six hex digits: 255 gives #0000ff.
    fmt::format_to(std::back_inserter(text),
                   R"~("layout":{{"text-field":"{{name:latin}}\n{{name:nonlatin}}",)~"
                   R"~("text-font":["Noto Sans Regular"],"text-size":{{"base":1.2,"stops":[[{},{}],[{},{}]]}},)~"
                   R"~("text-max-width":{},"symbol-placement":"point","text-allow-overlap":false}},)~"
                   R"~("paint":{{"text-color":"#{:06x}","text-halo-color":"rgba(255,255,255,0.{})",)~"
                   R"~("text-halo-width":{}.5}}}})~",
                   random(8) + 6, random(6) + 10, random(6) + 14, random(10) + 16, random(10) + 5,
                   random(0xFFFFFF), random(10), random(3));
  } else {
    // The kind prefixes the property names, as in line-width. Width stops ascend: 0.5 to 7.5, then
    // 8 to 13, then 20.
    fmt::format_to(std::back_inserter(text),
                   R"~("layout":{{"{}-cap":"round","{}-join":"round","visibility":"visible"}},)~"
                   R"~("paint":{{"{}-color":["interpolate",["linear"],["zoom"],{},"#{:06x}",{},"hsl(35, 57%, {}%)"],)~"
                   R"~("{}-opacity":["step",["zoom"],0,{},1],)~"
                   R"~("{}-width":{{"base":1.{},"stops":[[{}.5,0],[{},0.{}],[20,{}]]}}}}}})~",
                   kind, kind, kind, random(8), random(0xFFFFFF), random(8) + 8, random(60) + 20, kind,
                   random(14), kind, random(9), random(8), random(6) + 8, random(9), random(30));
  }
  return text;
}

}  // namespace

// The size is tested before each record, so the text can exceed the target by part of a record and
// the closing brackets. A target of 13 or less gives an empty list.
std::string mixed_document(std::size_t target_bytes) {
  std::string text = "{\"features\":[";
  Random random;
  for (std::size_t i = 0; text.size() < target_bytes; ++i) {
    if (i) text += ',';
    // Draws 0 to 3599999 become -180 up to 179.9999; 1234567 gives about -56.5433.
    const double lon = static_cast<double>(random(3600000)) / 10000.0 - 180.0;
    const double lat = static_cast<double>(random(1800000)) / 10000.0 - 90.0;
    fmt::format_to(std::back_inserter(text),
                   R"~({{"id":{},"type":"Feature","name":"Place {} \"Caf\u00e9\" – Straße","rank":{},)~"
                   R"~("delta":-{},"visible":{},"note":null,"geometry":{{"type":"Point",)~"
                   R"~("coordinates":[{},{}]}},"tags":["poi","food","zoom{}"],)~"
                   R"~("props":{{"height":{}.5,"levels":{},"source":"survey\/2026"}}}})~",
                   i, random(100000), random(1000), random(5000), random(2) ? "true" : "false", lon,
                   lat, random(22), random(300), random(40));
  }
  text += "]}";
  return text;
}

std::string map_style() {
  Random random;
  std::string text =
      R"~({"version":8,"name":"Bright","metadata":{"maputnik:renderer":"mbgljs"},)~"
      R"~("sources":{"openmaptiles":{"type":"vector","url":"https://tiles.example.org/planet.json"},)~"
      R"~("hillshade":{"type":"raster-dem","tiles":["https://tiles.example.org/dem/{z}/{x}/{y}.png"],"tileSize":256}},)~"
      R"~("sprite":"https://tiles.example.org/sprites/bright","glyphs":"https://tiles.example.org/fonts/{fontstack}/{range}.pbf",)~"
      R"~("layers":[)~";
  for (std::size_t i = 0; i < 70; ++i) {
    if (i) text += ',';
    text += layer(random, i);
  }
  // The ordered type keeps members as written, where the default one would sort them by name.
  // Parsing throws if a template above yields malformed JSON.
  text += "]}";
  // Published styles are indented; their whitespace is part of what is read.
  return nlohmann::ordered_json::parse(text).dump(1, '\t');
}

std::vector<std::string> expressions() {
  Random random;
  std::vector<std::string> out;
  for (std::size_t i = 0; i < 577; ++i) {
    // The draw picks the template, and templates use different numbers of draws, so altering one
    // changes the texts after it.
    switch (random(6)) {
      case 0:
        out.push_back(fmt::format(
            R"~(["interpolate",["exponential",1.{}],["zoom"],{},["match",["get","class"],["motorway","trunk"],{}.5,1],)~"
            R"~({},["match",["get","class"],["motorway","trunk"],{},{}]])~",
            random(9), random(10) + 4, random(3), random(6) + 14, random(20) + 8, random(8) + 2));
        break;
      case 1:
        out.push_back(fmt::format(R"~(["interpolate",["linear"],["zoom"],{},"rgba({},{},{},0.{})",{},"hsl(48, {}%, {}%)"])~",
                                  random(10), random(256), random(256), random(256), random(10), random(10) + 10,
                                  random(100), random(100)));
        break;
      case 2:
        out.push_back(fmt::format(
            R"~(["match",["get","class"],["motorway","trunk"],"#{:06x}",["primary","secondary"],"#{:06x}","tertiary","#{:06x}","#ffffff"])~",
            random(0xFFFFFF), random(0xFFFFFF), random(0xFFFFFF)));
        break;
      case 3:
        out.push_back(fmt::format(
            R"~(["case",["all",["has","name"],["<=",["get","rank"],{}]],["format",["get","name:latin"],{{"font-scale":1.{}}}],)~"
            R"~(["has","ref"],["to-string",["get","ref"]],""])~",
            random(20), random(5)));
        break;
      case 4:
        // Zooms ascend: 0 to 9, 10 to 13, 14 to 19.
        out.push_back(fmt::format(R"~({{"base":1.4,"stops":[[{},{}],[{},{}],[{},{}.5]]}})~", random(10), random(4),
                                  random(4) + 10, random(30), random(6) + 14, random(40)));
        break;
      // Only a draw of 5 lands here. The index makes each of these texts distinct.
      default:
        out.push_back(fmt::format(
            R"~(["coalesce",["get","name:{}"],["get","name:latin"],["get","name"],"{}"])~",
            i % 2 ? "de" : "en", i));
        break;
    }
  }
  return out;
}

std::string digit_array(std::size_t count) {
  std::string text = "[";
  // Digits, commas and two brackets: count + (count - 1) + 2. Three items give [0,1,2], 7 bytes.
  text.reserve(2 * count + 1);
  for (std::size_t i = 0; i < count; ++i) {
    if (i) text += ',';
    text += static_cast<char>('0' + i % 10);
  }
  text += ']';
  return text;
}

// Names stay distinct up to 16777216 members, then repeat. Index 1 gives k3635633 and index 5
// gives k1400949, so insertion order is not sorted order. Seven digits is a minimum; larger values
// take eight.
std::string wide_object(std::size_t count) {
  std::string text = "{";
  for (std::size_t i = 0; i < count; ++i) {
    if (i) text += ',';
    // Multiplying by an odd constant permutes the names modulo 2^24.
    fmt::format_to(std::back_inserter(text), R"~("k{:07}":{})~", (i * 2654435761u) % 16777216u, i % 10);
  }
  text += '}';
  return text;
}

}  // namespace orv_json_bench
