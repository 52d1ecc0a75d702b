/*
 * Cuts everything up to and including the first "://"; other text returns unchanged.
 */
#include "orv/spec/url_scheme.hpp"

namespace orv_spec {

std::string strip_url_scheme(std::string_view text) {
  const std::size_t at = text.find("://");
  return std::string(at == std::string_view::npos ? text : text.substr(at + 3));
}

}  // namespace orv_spec
