#pragma once
// The fifteen request methods. The upper-case name is what goes on the wire,
// into Digest computations and to a simulated network's route matchers.

#include <cstdint>
#include <string_view>

namespace orv_part_http::client {

enum class Method : std::uint8_t {
  Get = 0,
  Post = 1,
  Put = 2,
  Delete = 3,
  Patch = 4,
  Head = 5,
  Options = 6,
  Propfind = 7,
  Proppatch = 8,
  Mkcol = 9,
  Copy = 10,
  Move = 11,
  Lock = 12,
  Unlock = 13,
  Report = 14,
};

inline constexpr std::uint8_t kMethodCount = 15;

// "GET", "POST", … "REPORT".
std::string_view method_name(Method method);

}  // namespace orv_part_http::client
