/*
 * Parses a whole text as one JSON value through Reader; the lossy form passes input that is not
 * valid UTF-8 through sanitize first.
 */
#include "orv/json/parse.hpp"

#include "orv/base/utf8.hpp"
#include "orv/json/reader.hpp"

namespace orv_json {

std::expected<Value, Error> parse(std::string_view text) {
  Reader reader(text);
  auto value = reader.read_value();
  if (!value) return value;
  // A complete value with more text after it is still an error: 1 2 fails here.
  if (auto end = reader.finish(); !end) return std::unexpected(std::move(end.error()));
  return value;
}

std::expected<Value, Error> parse_lossy(std::string_view bytes) {
  if (orv::utf8::is_valid(bytes)) return parse(bytes);
  return parse(orv::utf8::sanitize(bytes));
}

}  // namespace orv_json
