#include "orv/url/redacted.hpp"

#include <algorithm>

namespace orv_url {

std::string redacted(std::string_view url) {
  std::string out;
  out.reserve(url.size());
  // The authority follows "scheme://", or a leading "//".
  std::size_t host = std::string_view::npos;
  if (const std::size_t scheme = url.find("://"); scheme != std::string_view::npos) host = scheme + 3;
  else if (url.starts_with("//")) host = 2;
  if (host != std::string_view::npos) {
    const std::size_t authority_end = std::min(url.find_first_of("/?#", host), url.size());
    const std::size_t at = url.substr(host, authority_end - host).rfind('@');
    out.append(url.substr(0, host));
    url.remove_prefix(at == std::string_view::npos ? host : host + at + 1);
  }
  // A fragment is free text (sign-in flows hand tokens back in it), so none
  // of it is shown, only that there is one.
  const std::size_t fragment = url.find('#');
  const std::string_view hidden_fragment =
      fragment == std::string_view::npos ? "" : fragment + 1 == url.size() ? "#" : "#***";
  url = url.substr(0, fragment);
  const std::size_t query = url.find('?');
  if (query == std::string_view::npos) return out.append(url).append(hidden_fragment);
  out.append(url.substr(0, query + 1));
  std::string_view rest = url.substr(query + 1);
  for (bool first = true;; first = false) {
    const std::size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    if (!first) out.push_back('&');
    const std::size_t eq = pair.find('=');
    out.append(pair.substr(0, eq));
    if (eq != std::string_view::npos) out.append(eq + 1 < pair.size() ? "=***" : "=");
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return out.append(hidden_fragment);
}

}  // namespace orv_url
