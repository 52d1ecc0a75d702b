#pragma once
// The percent-encode sets a URL's components use, and the encoder.

#include <string>
#include <string_view>

namespace orv_url::detail {

enum class EncodeSet { c0_control, fragment, query, special_query, path, userinfo };

bool in_encode_set(unsigned char c, EncodeSet set);
void percent_encode_into(std::string& out, std::string_view text, EncodeSet set);
inline std::string percent_encode(std::string_view text, EncodeSet set) {
  std::string out;
  percent_encode_into(out, text, set);
  return out;
}

}  // namespace orv_url::detail
