/*
 * Sends a link either to the app's own router, when it starts with #, or to the system's opener.
 * External links must first pass external_link_refusal, which compares the scheme with one
 * process-wide list that set_external_link_schemes can replace. A link that cannot be opened is
 * logged and dropped, so callers get no result.
 */
#include "orv/pieces/nav/open_link.hpp"

#include <algorithm>
#include <utility>

#include "orv/base/ascii.hpp"
#include "orv/base/log.hpp"
#include "orv/core/shell/start.hpp"
#include "orv/core/shell/tree_direct.hpp"

namespace orv_pieces::nav {
namespace {

std::vector<std::string>& allowed_schemes() {
  static std::vector<std::string> schemes{"http", "https", "mailto"};
  return schemes;
}

bool scheme_char(char c, bool first) {
  const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first) return alpha;
  return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace

// Replaces the whole list, defaults included, so an empty list refuses every external link. Names
// are lowered because the check compares them with a lowered scheme.
void set_external_link_schemes(std::vector<std::string> schemes) {
  for (std::string& scheme : schemes) scheme = orv::ascii::lowered(scheme);
  allowed_schemes() = std::move(schemes);
}

// Returns the reason for refusing, or an empty string when the link passes.
std::string external_link_refusal(std::string_view link) {
  if (link.empty()) return "the link is empty";
  // Spaces and control characters could split the text into more than one
  // argument on the way to the launcher.
  if (std::ranges::any_of(link, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
      }))
    return "the link holds a space or a control character";
  const std::size_t colon = link.find(':');
  // Scheme characters must run unbroken up to the colon. In "mailto:x" both i and colon are 6; in
  // "ma_il:x" i stops at 2 while colon is 5, so the link is refused.
  std::size_t i = 0;
  while (i < link.size() && i != colon && scheme_char(link[i], i == 0)) ++i;
  if (colon == std::string_view::npos || colon == 0 || i != colon)
    return "the link is not an absolute URL";
  const std::string scheme = orv::ascii::lowered(link.substr(0, colon));
  if (std::ranges::find(allowed_schemes(), scheme) == allowed_schemes().end())
    return "the scheme \"" + scheme + "\" is not allowed";
  const std::string_view rest = link.substr(colon + 1);
  if ((scheme == "http" || scheme == "https") && (!rest.starts_with("//") || rest.size() == 2))
    return "the link names no host";
  if (rest.empty()) return "the link is not an absolute URL";
  return {};
}

void open_link(std::string_view link) {
  if (link.starts_with('#')) {
    const auto& route = orv_core::shell::start_services().route_url;
    if (!route) {
      ORV_LOG(orv::log::warn, kLogTarget, "in-app link {} not opened: no router installed", link);
      return;
    }
    route(link.substr(1));
    return;
  }
  if (std::string refusal = external_link_refusal(link); !refusal.empty()) {
    ORV_LOG(orv::log::warn, kLogTarget, "link not opened: {}", refusal);
    return;
  }
  orv_core::shell::open_external_url(link);
}

}  // namespace orv_pieces::nav
