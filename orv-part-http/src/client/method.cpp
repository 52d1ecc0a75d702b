/*
 * Turns a method value into its wire name by indexing a table, so the table's order must follow
 * the numeric values of the enumeration.
 */
#include "orv/http/client/method.hpp"

#include <array>

namespace orv_part_http::client {

namespace {
constexpr std::array<std::string_view, kMethodCount> kNames = {
    "GET",  "POST",  "PUT",  "DELETE", "PATCH", "HEAD",   "OPTIONS", "PROPFIND",
    "PROPPATCH", "MKCOL", "COPY", "MOVE", "LOCK", "UNLOCK", "REPORT"};
}  // namespace

std::string_view method_name(Method method) {
  const auto index = static_cast<std::uint8_t>(method);
  return index < kNames.size() ? kNames[index] : kNames[0];
}

}  // namespace orv_part_http::client
