#include "orv/http/client/cookie_jar.hpp"

#include <algorithm>
#include <utility>

#include "cookie_file.hpp"
#include "orv/base/ascii.hpp"

namespace orv_part_http::client {
namespace {

std::string lower_host(const orv_url::Url& url) { return orv::ascii::lowered(url.host_text()); }

std::size_t stored_bytes(const Cookie& cookie) {
  return cookie.name.size() + cookie.value.size() + cookie.domain.size() + cookie.path.size();
}

}  // namespace

std::expected<std::shared_ptr<CookieJar>, CookieJarError> CookieJar::open(std::filesystem::path file) {
  const WallTime now = std::chrono::system_clock::now();
  auto text = read_cookie_file(file);
  if (!text) return std::unexpected(std::move(text.error()));
  auto jar = std::make_shared<CookieJar>(std::move(file));
  std::lock_guard lock(jar->mutex_);
  // Each line is stored as a response would store it: a line repeating an
  // identity replaces the earlier one, and the bounds hold throughout, so a
  // file of any number of lines never holds more than a full jar in memory.
  for_each_file_cookie(*text, now, [&](Cookie cookie) { jar->store_locked(std::move(cookie), now); });
  return jar;
}

std::optional<std::string> CookieJar::cookie_header(const orv_url::Url& url) const {
  return cookie_header(url, std::chrono::system_clock::now());
}

std::optional<std::string> CookieJar::cookie_header(const orv_url::Url& url, WallTime now) const {
  if (!url.host()) return std::nullopt;
  const std::string host = lower_host(url);
  if (host.empty()) return std::nullopt;
  const bool secure = is_secure_scheme(url.scheme());
  const std::string path = url.path();

  std::vector<const Cookie*> chosen;
  std::string header;
  std::lock_guard lock(mutex_);
  for (const auto& [position, stored] : cookies_) {
    if (cookie_matches(stored.cookie, now, secure, host, path)) chosen.push_back(&stored.cookie);
  }
  if (chosen.empty()) return std::nullopt;
  std::stable_sort(chosen.begin(), chosen.end(), [](const Cookie* a, const Cookie* b) {
    if (a->path.size() != b->path.size()) return a->path.size() > b->path.size();
    return a->creation < b->creation;
  });
  for (const Cookie* cookie : chosen) {
    if (!header.empty()) header += "; ";
    header += cookie->name;
    header += '=';
    header += cookie->value;
  }
  return header;
}

bool CookieJar::store_response_cookies(const orv_url::Url& url, const HeaderList& headers) {
  return store_response_cookies(url, headers, std::chrono::system_clock::now());
}

bool CookieJar::store_response_cookies(const orv_url::Url& url, const HeaderList& headers,
                                       WallTime now) {
  bool changed = false;
  const bool secure = is_secure_scheme(url.scheme());
  std::lock_guard lock(mutex_);
  for (const Header& header : headers) {
    if (!header_name_equals(header.name, "set-cookie")) continue;
    auto cookie = parse_set_cookie(url, header.value, now);
    if (!cookie || (!secure && shadows_secure_locked(*cookie, now))) continue;
    if (store_locked(std::move(*cookie), now)) changed = true;
  }
  remove_expired_locked(now);
  return changed;
}

// A response that came unencrypted must not replace, delete or stand in
// front of a cookie that only encrypted requests carry: whoever can tamper
// with plain traffic could otherwise choose the session a secure site sees.
// Such a secure cookie has the same name, a domain that matches the new one's
// either way, and a path the new one's lies on or below. One that has expired
// goes with no request, so it has nothing left to protect.
bool CookieJar::shadows_secure_locked(const Cookie& cookie, WallTime now) const {
  for (auto same_name = by_identity_.lower_bound(Identity(cookie.name, {}, {}));
       same_name != by_identity_.end() && std::get<0>(same_name->first) == cookie.name; ++same_name) {
    const Cookie& stored = cookies_.find(same_name->second)->second.cookie;
    if (stored.secure && !stored.expired_at(now) &&
        (domain_matches(stored.domain, cookie.domain) || domain_matches(cookie.domain, stored.domain)) &&
        path_matches(cookie.path, stored.path))
      return true;
  }
  return false;
}

void CookieJar::remove_expired(WallTime now) {
  std::lock_guard lock(mutex_);
  remove_expired_locked(now);
}

bool CookieJar::store_locked(Cookie cookie, WallTime now) {
  // Ignored whole, as a header this client cannot hold: it neither replaces
  // nor deletes the stored cookie of its identity.
  if (stored_bytes(cookie) > kMaxCookieBytes) return false;
  if (auto same = by_identity_.find(Identity(cookie.name, cookie.domain, cookie.path)); same != by_identity_.end()) {
    const auto stored = cookies_.find(same->second);
    cookie.creation = stored->second.cookie.creation;
    erase_locked(stored);
  } else {
    cookie.creation = next_creation_.fetch_add(1);
  }
  // An already expired cookie is how a server deletes one.
  if (!cookie.expired_at(now)) evict_beyond_bounds_locked(insert_locked(std::move(cookie)), now);
  return true;
}

CookieJar::Sites::iterator CookieJar::insert_locked(Cookie cookie) {
  const std::string_view owner = site_of_locked(cookie.domain);
  auto site = sites_.lower_bound(owner);
  if (site == sites_.end() || site->first != owner) site = sites_.emplace_hint(site, owner, Site{});
  const Position position = next_position_++;
  const Cookie& stored =
      cookies_.emplace_hint(cookies_.end(), position, Stored{std::move(cookie), site})->second.cookie;
  by_identity_.emplace(Identity(stored.name, stored.domain, stored.path), position);
  if (stored.expires) by_expiry_.emplace(*stored.expires, position);
  site->second.push_back(position);
  return site;
}

std::string_view CookieJar::site_of_locked(std::string_view domain) {
  if (domain != last_domain_) {
    last_domain_ = domain;
    last_site_length_ = registrable_domain(domain).size();
  }
  return domain.substr(domain.size() - last_site_length_);
}

void CookieJar::erase_locked(std::map<Position, Stored>::iterator stored) {
  const Cookie& cookie = stored->second.cookie;
  by_identity_.erase(Identity(cookie.name, cookie.domain, cookie.path));
  if (cookie.expires) by_expiry_.erase({*cookie.expires, stored->first});
  const Sites::iterator site = stored->second.site;
  site->second.erase(std::lower_bound(site->second.begin(), site->second.end(), stored->first));
  if (site->second.empty()) sites_.erase(site);
  cookies_.erase(stored);
}

// Called with the site of the cookie just stored, which is the last of the
// list, so neither loop evicts it and `site` stays.
void CookieJar::evict_beyond_bounds_locked(Sites::iterator site, WallTime now) {
  if (site->second.size() <= kMaxCookiesPerSite && cookies_.size() <= kMaxCookies) return;
  remove_expired_locked(now);
  while (site->second.size() > kMaxCookiesPerSite) erase_locked(cookies_.find(site->second.front()));
  while (cookies_.size() > kMaxCookies) erase_locked(cookies_.begin());
}

// The earliest expiries come first, so only what has expired is visited.
void CookieJar::remove_expired_locked(WallTime now) {
  while (!by_expiry_.empty() && by_expiry_.begin()->first <= now) {
    erase_locked(cookies_.find(by_expiry_.begin()->second));
  }
}

std::vector<Cookie> CookieJar::cookies() const {
  std::lock_guard lock(mutex_);
  std::vector<Cookie> out;
  out.reserve(cookies_.size());
  for (const auto& [position, stored] : cookies_) out.push_back(stored.cookie);
  return out;
}

std::string CookieJar::file_text(WallTime now) const {
  std::lock_guard lock(mutex_);
  std::string text;
  for (const auto& [position, stored] : cookies_) append_cookie_file_line(text, stored.cookie, now);
  return text;
}

std::expected<void, CookieJarError> CookieJar::save() const {
  if (!file_) return {};
  std::lock_guard saving(save_mutex_);
  const std::string text = file_text(std::chrono::system_clock::now());
  return replace_file_privately(*file_, text);
}

}  // namespace orv_part_http::client
