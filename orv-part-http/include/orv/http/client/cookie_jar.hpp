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
//   auto jar = CookieJar::open(data_folder / "cookies.txt");   // reads it back
//   if (jar) config.cookie_jar = *jar;

#include <atomic>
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

struct CookieJarError {
  std::string message;
};

class CookieJar {
 public:
  CookieJar() = default;
  // A jar that saves to `file` and starts empty; open() also reads it.
  explicit CookieJar(std::filesystem::path file) : file_(std::move(file)) {}

  // A jar saving to `file`, holding the unexpired cookies already in it. A
  // missing file gives an empty jar and malformed lines are skipped, a later
  // line replacing an earlier one of the same name, domain and path. A file
  // that exists but cannot be read, or is not a regular file (a FIFO would
  // block for ever), is an error, so that it is never replaced by a jar
  // that forgot its cookies.
  static std::expected<std::shared_ptr<CookieJar>, CookieJarError> open(std::filesystem::path file);

  // The "Cookie" header text for a request to `url`, if any cookie applies.
  std::optional<std::string> cookie_header(const orv_url::Url& url) const;
  std::optional<std::string> cookie_header(const orv_url::Url& url, WallTime now) const;

  // Stores, replaces or deletes cookies by the "Set-Cookie" headers of a
  // response from `url` and sweeps expired ones; true when a header was
  // accepted, after which the caller saves.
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

  // Puts `cookie` in place of the stored one of the same identity, keeping
  // its creation number, or appends it with a new one; an expired cookie
  // only deletes.
  void store_locked(Cookie cookie, WallTime now);
  void insert_locked(Cookie cookie);
  void erase_locked(std::map<Position, Cookie>::iterator stored);
  void remove_expired_locked(WallTime now);
  std::string file_text(WallTime now) const;

  std::optional<std::filesystem::path> file_;
  mutable std::mutex mutex_;
  // The cookies in insertion order, indexed by (name, domain, path) and by
  // expiry so that storing one and sweeping the expired cost O(log n) each,
  // however many the jar holds.
  std::map<Position, Cookie> cookies_;
  std::map<Identity, Position, std::less<>> by_identity_;
  std::set<std::pair<WallTime, Position>> by_expiry_;
  Position next_position_ = 0;
  std::atomic<std::uint64_t> next_creation_{0};
  // Held across a whole save, taken before mutex_: a later save always
  // writes a later snapshot, never an older one over a newer.
  mutable std::mutex save_mutex_;
};

}  // namespace orv_part_http::client
