#pragma once
// The client's cookie store. Shared by a client and its exchanges; every
// operation takes the jar's own lock, which comes after an exchange's lock.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "orv/http/client/headers.hpp"
#include "orv/url/url.hpp"

namespace orv_part_http::client {

class CookieJar {
 public:
  CookieJar() = default;
  explicit CookieJar(std::filesystem::path file) : file_(std::move(file)) {}

  // The "Cookie" header text for a request to `url`, if any cookie applies.
  std::optional<std::string> cookie_header(const orv_url::Url& url) const;
  // Stores the "Set-Cookie" headers of a response from `url`; true when the
  // jar changed.
  bool store_response_cookies(const orv_url::Url& url, const HeaderList& headers);
  // Writes the jar's file when it has one.
  void save() const;

  const std::optional<std::filesystem::path>& file() const { return file_; }

 private:
  std::optional<std::filesystem::path> file_;
  mutable std::mutex mutex_;
};

}  // namespace orv_part_http::client
