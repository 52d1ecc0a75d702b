#include "orv/http/client/cookie_jar.hpp"

#include <algorithm>
#include <utility>

#include "cookie_file.hpp"

namespace orv_part_http::client {
namespace {

bool is_secure_scheme(std::string_view scheme) { return scheme == "https" || scheme == "wss"; }

std::string lower_host(const orv_url::Url& url) {
  std::string host = url.host_text();
  for (char& c : host) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return host;
}

}  // namespace

std::expected<std::shared_ptr<CookieJar>, CookieJarError> CookieJar::open(std::filesystem::path file) {
  const WallTime now = std::chrono::system_clock::now();
  auto loaded = read_cookie_file(file, now);
  if (!loaded) return std::unexpected(std::move(loaded.error()));
  auto jar = std::make_shared<CookieJar>(std::move(file));
  std::lock_guard lock(jar->mutex_);
  // A line repeating an identity replaces the earlier one, as a response would.
  for (Cookie& cookie : *loaded) jar->store_locked(std::move(cookie), now);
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
  for (const auto& [position, cookie] : cookies_) {
    if (cookie_matches(cookie, now, secure, host, path)) chosen.push_back(&cookie);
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
  std::lock_guard lock(mutex_);
  for (const Header& header : headers) {
    if (!header_name_equals(header.name, "set-cookie")) continue;
    auto cookie = parse_set_cookie(url, header.value, now);
    if (!cookie) continue;
    changed = true;
    store_locked(std::move(*cookie), now);
  }
  remove_expired_locked(now);
  return changed;
}

void CookieJar::remove_expired(WallTime now) {
  std::lock_guard lock(mutex_);
  remove_expired_locked(now);
}

void CookieJar::store_locked(Cookie cookie, WallTime now) {
  if (auto same = by_identity_.find(Identity(cookie.name, cookie.domain, cookie.path)); same != by_identity_.end()) {
    const auto stored = cookies_.find(same->second);
    cookie.creation = stored->second.creation;
    erase_locked(stored);
  } else {
    cookie.creation = next_creation_.fetch_add(1);
  }
  // An already expired cookie is how a server deletes one.
  if (!cookie.expired_at(now)) insert_locked(std::move(cookie));
}

void CookieJar::insert_locked(Cookie cookie) {
  const Position position = next_position_++;
  const Cookie& stored = cookies_.emplace_hint(cookies_.end(), position, std::move(cookie))->second;
  by_identity_.emplace(Identity(stored.name, stored.domain, stored.path), position);
  if (stored.expires) by_expiry_.emplace(*stored.expires, position);
}

void CookieJar::erase_locked(std::map<Position, Cookie>::iterator stored) {
  const Cookie& cookie = stored->second;
  by_identity_.erase(Identity(cookie.name, cookie.domain, cookie.path));
  if (cookie.expires) by_expiry_.erase({*cookie.expires, stored->first});
  cookies_.erase(stored);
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
  for (const auto& [position, cookie] : cookies_) out.push_back(cookie);
  return out;
}

std::string CookieJar::file_text(WallTime now) const {
  std::lock_guard lock(mutex_);
  std::string text;
  for (const auto& [position, cookie] : cookies_) text += cookie_file_line(cookie, now);
  return text;
}

std::expected<void, CookieJarError> CookieJar::save() const {
  if (!file_) return {};
  std::lock_guard saving(save_mutex_);
  const std::string text = file_text(std::chrono::system_clock::now());
  return replace_file_privately(*file_, text);
}

}  // namespace orv_part_http::client
