#include "orv/url/redacted.hpp"

#include <algorithm>
#include <iterator>

#include "orv/base/ascii.hpp"
#include "orv/url/url.hpp"

namespace orv_url {
namespace {

bool is_url_slash(char c) { return c == '/' || c == '\\'; }

// Where the authority of `url` begins, as the parser finds it, and whether
// "\\" ends it there: a file URL's host follows "file:" and exactly two of
// "/" and "\\" (it has no user info, but a text with an "@" there does not
// parse and is hidden like any other); another special scheme's authority
// follows "scheme:" and any run of "/" and "\\" (none, one or several); a
// text that begins with two slashes or more has no scheme, so its authority
// follows them whatever comes later (a scheme-relative reference, where "\\"
// counts only against a special base); other texts have one after a "://"
// before any "?" or "#".
struct AuthorityStart {
  std::size_t at = std::string_view::npos;
  bool backslash_ends = false;
};

AuthorityStart redacted_authority_start(std::string_view url) {
  std::size_t begin = 0;
  while (begin < url.size() && static_cast<unsigned char>(url[begin]) <= 0x20) ++begin;
  const auto after_slashes = [&](std::size_t from) {
    while (from < url.size() && is_url_slash(url[from])) ++from;
    return from;
  };
  if (const std::size_t colon = url.find(':', begin); colon != std::string_view::npos) {
    const std::string scheme = orv::ascii::lowered(url.substr(begin, colon - begin));
    if (scheme == "file") {
      const std::string_view rest = url.substr(colon + 1);
      if (rest.size() >= 2 && is_url_slash(rest[0]) && is_url_slash(rest[1])) return {colon + 3, true};
      return {};
    }
    if (is_special_scheme(scheme)) return {after_slashes(colon + 1), true};
  }
  // Checked before any "://": one in the path of a scheme-relative
  // reference ("//u:p@proxy/https://x") begins no authority.
  if (const std::size_t start = after_slashes(begin); start >= begin + 2) {
    const std::string_view run = url.substr(begin, start - begin);
    // Against a base of another scheme only "//" begins the authority and
    // "\\" is a character of it: "//\\u:p@h" has the user "\\u" there. Read
    // that way the authority takes in the one read against a special base.
    if (run.starts_with("//") && run.size() > 2 && run.find('/', 2) == std::string_view::npos)
      return {begin + 2, false};
    return {start, run.contains('\\')};
  }
  // A "://" inside a query value or a fragment (a return address) begins
  // no authority.
  const std::string_view before_query = url.substr(0, url.find_first_of("?#", begin));
  if (const std::size_t scheme = before_query.find("://"); scheme != std::string_view::npos) {
    return {scheme + 3, false};
  }
  return {};
}

}  // namespace

std::string redacted(std::string_view text) {
  // The parser drops tabs and newlines wherever they are, so they could
  // split a scheme or a "://" that it still sees; drop them likewise.
  std::string kept;
  kept.reserve(text.size());
  std::ranges::copy_if(text, std::back_inserter(kept),
                       [](char c) { return c != '\t' && c != '\n' && c != '\r'; });
  std::string_view url = kept;

  std::string out;
  out.reserve(url.size());
  if (const AuthorityStart host = redacted_authority_start(url); host.at != std::string_view::npos) {
    const std::size_t authority_end =
        std::min(url.find_first_of(host.backslash_ends ? "/\\?#" : "/?#", host.at), url.size());
    const std::size_t at = url.substr(host.at, authority_end - host.at).rfind('@');
    out.append(url.substr(0, host.at));
    url.remove_prefix(at == std::string_view::npos ? host.at : host.at + at + 1);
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
