/*
 * Reads one request, a token and a step, from a line that holds either an object with named
 * members or an array in that order. read_request reads everything and passes on the first error.
 * read_request_token walks the same two shapes but skips the step without interpreting it, so it
 * can still find the token when the step is one read_request would refuse. Both also require the
 * reader to finish after the request.
 */
#include "orv/script_protocol/request.hpp"

#include <optional>
#include <utility>

#include "messages.hpp"
#include "unexpected_value.hpp"

namespace orv_script_protocol {
namespace {

using orv_json::Next;
using orv_json::Reader;

std::expected<std::string, ReadError> read_token(Reader& reader) {
  if (reader.peek() == Next::String) return reader.read_string();
  return unexpected_value(reader, "a string");
}

std::expected<Request, ReadError> read_object(Reader& reader) {
  if (auto open = reader.begin_object(); !open) return std::unexpected(std::move(open.error()));
  std::optional<std::string> token;
  std::optional<Step> step;
  while (true) {
    auto name = reader.next_member();
    if (!name) return std::unexpected(std::move(name.error()));
    if (!*name) break;
    if (**name == "token") {
      // Tested before the value is read, so a repeated name is reported whatever its value is.
      if (token) return std::unexpected(reader.error(messages::duplicate_field("token")));
      auto value = read_token(reader);
      if (!value) return std::unexpected(std::move(value.error()));
      token = std::move(*value);
    } else if (**name == "step") {
      if (step) return std::unexpected(reader.error(messages::duplicate_field("step")));
      auto value = read_step(reader);
      if (!value) return std::unexpected(std::move(value.error()));
      // Members with other names are skipped, value and all, and do not fail the request.
      step = std::move(*value);
    } else if (auto skipped = reader.skip_value(); !skipped) {
      return std::unexpected(std::move(skipped.error()));
    }
  }
  // Checked after the loop because the members may come in either order. When both are absent, the
  // token is the one reported.
  if (!token) return std::unexpected(reader.error(messages::missing_field("token")));
  if (!step) return std::unexpected(reader.error(messages::missing_field("step")));
  return Request{std::move(*token), std::move(*step)};
}

std::expected<Request, ReadError> read_array(Reader& reader) {
  constexpr std::string_view kExpected = "struct Request with 2 elements";
  if (auto open = reader.begin_array(); !open) return std::unexpected(std::move(open.error()));
  auto more = reader.next_element();
  if (!more) return std::unexpected(std::move(more.error()));
  // The error carries the number of elements found: "[]" reports length 0, and an array that ends
  // after its token reports 1.
  if (!*more) return std::unexpected(reader.error(messages::invalid_length(0, kExpected)));
  auto token = read_token(reader);
  if (!token) return std::unexpected(std::move(token.error()));
  more = reader.next_element();
  if (!more) return std::unexpected(std::move(more.error()));
  if (!*more) return std::unexpected(reader.error(messages::invalid_length(1, kExpected)));
  auto step = read_step(reader);
  if (!step) return std::unexpected(std::move(step.error()));
  if (auto end = reader.end_array(); !end) return std::unexpected(std::move(end.error()));
  return Request{std::move(*token), std::move(*step)};
}

}  // namespace

std::expected<Request, ReadError> read_request(std::string_view line) {
  Reader reader(line);
  // Starts out holding a default Request; both reading cases overwrite it and the default case
  // returns.
  std::expected<Request, ReadError> request;
  switch (reader.peek()) {
    case Next::Object: request = read_object(reader); break;
    case Next::Array: request = read_array(reader); break;
    default: return unexpected_value(reader, "struct Request");
  }
  if (!request) return request;
  // Runs after a successful read, so an error inside the request is reported ahead of one about
  // what follows it.
  if (auto end = reader.finish(); !end) return std::unexpected(std::move(end.error()));
  return request;
}

// An empty result has two meanings: the line could not be walked, or it is well formed but its
// token is absent or not a string. A caller cannot tell these apart.
std::optional<std::string> read_request_token(std::string_view line) {
  Reader reader(line);
  std::optional<std::string> token;
  bool token_named = false;
  const auto fail = [] { return std::optional<std::string>(); };
  switch (reader.peek()) {
    case Next::Object: {
      if (!reader.begin_object()) return fail();
      while (true) {
        auto name = reader.next_member();
        if (!name) return fail();
        if (!*name) break;
        if (**name == "token") {
          // A second token does not read, whichever of the two is right or
          // a string at all.
          if (std::exchange(token_named, true)) return fail();
          if (reader.peek() != Next::String) {
            // Goes on instead of failing, so the rest of the object is still walked; the result
            // stays empty since a second token is refused.
            if (!reader.skip_value()) return fail();
            continue;
          }
          auto value = reader.read_string();
          if (!value) return fail();
          token = std::move(*value);
        } else if (!reader.skip_value()) {
          return fail();
        }
      }
      break;
    }
    case Next::Array: {
      if (!reader.begin_array()) return fail();
      auto more = reader.next_element();
      // An array must have a string in first place, and anything else ends the read at once.
      if (!more || !*more || reader.peek() != Next::String) return fail();
      auto value = reader.read_string();
      if (!value) return fail();
      token = std::move(*value);
      more = reader.next_element();
      // The order matters: step to the second element, pass over it, then close the array. The
      // first failure stops the chain.
      if (!more || !*more || !reader.skip_value() || !reader.end_array()) return fail();
      break;
    }
    default: return fail();
  }
  // A token already found is dropped when the line does not end properly after the request.
  if (!reader.finish()) return fail();
  return token;
}

}  // namespace orv_script_protocol
