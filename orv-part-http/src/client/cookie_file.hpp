#pragma once
// The jar's file: its text, reading it back, and replacing it safely.

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "orv/http/client/cookie.hpp"
#include "orv/http/client/cookie_jar.hpp"

namespace orv_part_http::client {

// One line per persistent, unexpired cookie; cookies with a tab, CR or LF
// in a field are left out because they would break the line format.
std::string cookie_file_line(const Cookie& cookie, WallTime now);  // empty when left out
// Appends the cookie's line to `text`, the file's text so far.
void append_cookie_file_line(std::string& text, const Cookie& cookie, WallTime now);
std::string format_cookie_file(const std::vector<Cookie>& cookies, WallTime now);

// Gives `take` the unexpired cookies of a file's text one by one, in file
// order; lines that are not six well-formed fields are skipped, and so is
// text after the last line feed. A byte order mark at the start is skipped.
void for_each_file_cookie(std::string_view text, WallTime now, const std::function<void(Cookie)>& take);
std::vector<Cookie> parse_cookie_file(std::string_view text, WallTime now);

// The file's text; empty when the file does not exist, an error when it
// exists but cannot be read or is larger than `kMaxCookieFileBytes`.
std::expected<std::string, CookieJarError> read_cookie_file(const std::filesystem::path& path);

// Writes `text` to a new private file beside `path` (named with the
// extension "partial"), then renames it over `path`. Missing folders are
// made private too. On any failure the old file stays as it was.
std::expected<void, CookieJarError> replace_file_privately(const std::filesystem::path& path,
                                                          std::string_view text);

}  // namespace orv_part_http::client
