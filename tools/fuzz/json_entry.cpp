// Fuzz entry for the JSON reader: documents from automation peers, style and
// TileJSON servers and report files. Besides "never crash", three properties
// hold for every input:
//   - a failure carries a message with its position;
//   - a document that parses writes out, and that text parses to the same
//     value and writes to the very same text again;
//   - the pull reader, walking member by member, agrees with the whole-
//     document parser on success and on the value.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "entry_support.hpp"
#include "orv/json/parse.hpp"
#include "orv/json/reader.hpp"
#include "orv/json/writer.hpp"

namespace {

using orv_fuzz::bytes_of;
using orv_fuzz::fail;

// The value under the reader's position, rebuilt from pull calls alone.
std::expected<orv_json::Value, orv_json::Error> walk(orv_json::Reader& reader) {
  switch (reader.peek()) {
    case orv_json::Next::Object: {
      if (auto opened = reader.begin_object(); !opened) return std::unexpected(opened.error());
      std::vector<orv_json::Object::value_type> members;
      for (;;) {
        auto name = reader.next_member();
        if (!name) return std::unexpected(name.error());
        if (!*name) break;
        auto member = walk(reader);
        if (!member) return member;
        members.emplace_back(orv_json::String(**name), std::move(*member));
      }
      // Inserted in name order, each member goes at the end or replaces the
      // one before it, the last of a name standing as in the parser:
      // inserting them as read moved the members after each one, quadratic
      // in a large object.
      std::stable_sort(members.begin(), members.end(),
                       [](const auto& a, const auto& b) { return std::string_view(a.first) < std::string_view(b.first); });
      orv_json::Object object;
      for (auto& [name, value] : members) object.insert_or_assign(std::move(name), std::move(value));
      return orv_json::Value(std::move(object));
    }
    case orv_json::Next::Array: {
      if (auto opened = reader.begin_array(); !opened) return std::unexpected(opened.error());
      orv_json::Array array;
      for (;;) {
        auto more = reader.next_element();
        if (!more) return std::unexpected(more.error());
        if (!*more) break;
        auto item = walk(reader);
        if (!item) return item;
        array.push_back(std::move(*item));
      }
      return orv_json::Value(std::move(array));
    }
    default:
      return reader.read_value();
  }
}

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  return {
      bytes_of(R"({"id":7,"op":"click","target":{"key":"trip.save","index":-1},"timeout_ms":2500.5})"),
      bytes_of(R"({"tilejson":"3.0.0","tiles":["https://tiles.example.org/{z}/{x}/{y}.mvt"],"minzoom":0,)"
            R"("maxzoom":14,"bounds":[-180,-85.0511,180,85.0511],"attribution":"\u00a9 Example"})"),
      bytes_of(R"({"version":8,"layers":[{"id":"water","type":"fill","paint":{"fill-color":"#a0c8f0",)"
            R"("fill-opacity":["interpolate",["linear"],["zoom"],4,0.5,10,1]}}]})"),
      bytes_of("[1e-7, 0.1, -0, -0.0, 18446744073709551615, -9223372036854775808, 1.7976931348623157e308]"),
      bytes_of(R"(["\"\\\/\b\f\n\r\t", "\ud83d\ude00 caf\u00e9", "日本語", "", null, true, false])"),
      bytes_of(" \r\n\t{ \"a\" : [ { } , [ ] ] , \"a\" : 2 } \n"),
      bytes_of(std::string(120, '[') + std::string(120, ']')),
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = orv_json::parse(text);

  orv_json::Reader reader(text);
  auto walked = walk(reader);
  if (walked) {
    if (auto end = reader.finish(); !end) walked = std::unexpected(end.error());
  }
  if (parsed.has_value() != walked.has_value()) fail("the pull reader and the parser disagree on success");

  const auto lossy = orv_json::parse_lossy(text);
  if (parsed && (!lossy || *lossy != *parsed)) fail("lossy parsing of valid text differs from parsing");

  if (!parsed) {
    if (parsed.error().message.find(" at line ") == std::string::npos) fail("parse error without a position");
    if (walked.error() != parsed.error()) fail("the pull reader and the parser report different errors");
    return 0;
  }
  if (*walked != *parsed) fail("the pull reader and the parser read different values");

  const auto written = orv_json::to_json(*parsed);
  if (!written) fail("a parsed value cannot be written");
  const auto reread = orv_json::parse(*written);
  if (!reread || *reread != *parsed) fail("written text does not read back to the same value");
  const auto rewritten = orv_json::to_json(*reread);
  if (!rewritten || *rewritten != *written) fail("writing is not stable");
  return 0;
}
