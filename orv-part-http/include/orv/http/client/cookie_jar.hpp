#pragma once
// The client's cookie store. Shared by a client and its exchanges; every
// operation takes the jar's own lock, which comes after an exchange's lock.
//
// A jar with a file keeps its persistent cookies there, one line per cookie
// with six tab-separated fields (name, value, domain, path, expiry in
// seconds since 1970, flags "s" secure, "h" http-only, "o" host-only). The
// file is private (mode 0600) and is replaced whole: each save writes a new
// "partial" file beside it under a unique name, renames it into place and
// syncs the folder, so a reader never sees half a jar and two saves cannot
// interleave.
//
// The jar is bounded, so that no server and no file can make it grow without
// end. It holds what every client should at least: cookies of up to
// `kMaxCookieBytes`, `kMaxCookiesPerSite` per registrable domain and
// `kMaxCookies` in all. A larger cookie is ignored whole. Past a count,
// expired cookies go first, then those stored longest ago, of the site or of
// the whole jar; a replaced cookie counts as newly stored, so one that its
// server keeps refreshing stays.
//
//   auto jar = CookieJar::open(data_folder / "cookies.txt");   // reads it back
//   if (jar) config.cookie_jar = *jar;

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "orv/http/client/cookie.hpp"
#include "orv/http/client/headers.hpp"
#include "orv/url/url.hpp"

namespace orv_part_http::client {

// A cookie's size is the bytes of its name, value, domain and path together:
// all it keeps beyond fields of fixed size.
inline constexpr std::size_t kMaxCookieBytes = 4096;
inline constexpr std::size_t kMaxCookiesPerSite = 50;
inline constexpr std::size_t kMaxCookies = 3000;
// More than a full jar ever writes, each line with at most 32 bytes of
// separators, expiry and flags: a larger file is refused rather than read.
inline constexpr std::size_t kMaxCookieFileBytes = 16 * 1024 * 1024;
static_assert(kMaxCookieFileBytes >= kMaxCookies * (kMaxCookieBytes + 32));

struct CookieJarError {
  std::string message;
};

class CookieJar {
 public:
  CookieJar() = default;
  // A jar that saves to `file` and starts empty; open() also reads it.
  explicit CookieJar(std::filesystem::path file) : file_(std::move(file)) {}

  // A jar saving to `file`, holding the unexpired cookies already in it. A
  // missing file gives an empty jar and malformed lines are skipped (a last
  // line without its line feed was cut short and is one of them), a later
  // line replacing an earlier one of the same name, domain and path; the
  // jar's bounds apply as the lines are read, later lines counting as newer.
  // A file that exists but cannot be read, is not a regular file (a FIFO
  // would block for ever) or is larger than `kMaxCookieFileBytes` is an
  // error, so that it is never replaced by a jar that forgot its cookies.
  static std::expected<std::shared_ptr<CookieJar>, CookieJarError> open(std::filesystem::path file);

  // The "Cookie" header text for a request to `url`, if any cookie applies.
  std::optional<std::string> cookie_header(const orv_url::Url& url) const;
  std::optional<std::string> cookie_header(const orv_url::Url& url, WallTime now) const;

  // Stores, replaces or deletes cookies by the "Set-Cookie" headers of a
  // response from `url`, evicts beyond the bounds and sweeps expired ones;
  // true when a header was accepted, after which the caller saves. A
  // response over an insecure scheme leaves alone the secure cookies its
  // cookies would shadow.
  bool store_response_cookies(const orv_url::Url& url, const HeaderList& headers);
  bool store_response_cookies(const orv_url::Url& url, const HeaderList& headers, WallTime now);

  void remove_expired(WallTime now);

  // Writes the jar's file when it has one; does nothing otherwise.
  std::expected<void, CookieJarError> save() const;

  const std::optional<std::filesystem::path>& file() const { return file_; }
  // The stored cookies in insertion order.
  std::vector<Cookie> cookies() const;

 private:
  // Where a cookie sits in insertion order: a number that only grows, so a
  // replaced cookie moves to the end as a newly stored one does.
  using Position = std::uint64_t;
  // Views into the cookie held by `cookies_`, whose node never moves.
  using Identity = std::tuple<std::string_view, std::string_view, std::string_view>;
  // Where the cookies of one registrable domain sit in the list, in list
  // order: a new one always goes last, and a site never holds many.
  using Site = std::vector<Position>;
  using Sites = std::map<std::string, Site, std::less<>>;
  struct Stored {
    Cookie cookie;
    Sites::iterator site;
  };

  // Puts `cookie` in place of the stored one of the same identity, keeping
  // its creation number, or appends it with a new one; an expired cookie
  // only deletes. False, and nothing changed, for a cookie too large to keep.
  bool store_locked(Cookie cookie, WallTime now);
  Sites::iterator insert_locked(Cookie cookie);
  // Whether a cookie from an unencrypted response would shadow a secure one
  // still alive at `now`.
  bool shadows_secure_locked(const Cookie& cookie, WallTime now) const;
  std::string_view site_of_locked(std::string_view domain);
  void erase_locked(std::map<Position, Stored>::iterator stored);
  void evict_beyond_bounds_locked(Sites::iterator site, WallTime now);
  void remove_expired_locked(WallTime now);
  std::string file_text(WallTime now) const;

  std::optional<std::filesystem::path> file_;
  mutable std::mutex mutex_;
  // The cookies in insertion order, indexed by (name, domain, path), by
  // expiry and by site so that storing one, sweeping the expired and
  // evicting the longest stored cost O(log n) each.
  std::map<Position, Stored> cookies_;
  std::map<Identity, Position, std::less<>> by_identity_;
  std::set<std::pair<WallTime, Position>> by_expiry_;
  Sites sites_;
  // The last domain stored and the length of its registrable end: a jar
  // hears from the same servers over and over, and the suffix list lookup
  // costs more than all the rest of storing a cookie.
  std::string last_domain_;
  std::size_t last_site_length_ = 0;
  Position next_position_ = 0;
  std::atomic<std::uint64_t> next_creation_{0};
  // Held across a whole save, taken before mutex_: a later save always
  // writes a later snapshot, never an older one over a newer.
  mutable std::mutex save_mutex_;
};

}  // namespace orv_part_http::client
