#include "cookie_file.hpp"

#include <system_error>

#include <fmt/format.h>

#include "orv/base/number.hpp"
#include "orv/base/private_file.hpp"
#include "orv/base/utf8.hpp"
#include "platform/os/private_folders.hpp"

namespace orv_part_http::client {
namespace {

using orv::utf8::kByteOrderMark;

bool has_line_breaking_byte(std::string_view field) {
  return field.find_first_of("\t\n\r") != std::string_view::npos;
}

std::vector<std::string_view> split_tabs(std::string_view line) {
  std::vector<std::string_view> fields;
  while (true) {
    const std::size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

std::optional<Cookie> parse_line(std::string_view line, WallTime now) {
  const auto fields = split_tabs(line);
  if (fields.size() != 6) return std::nullopt;
  Cookie cookie;
  cookie.name = fields[0];
  cookie.value = fields[1];
  cookie.domain = fields[2];
  cookie.path = fields[3];
  // Lines the jar would never write: a cookie no request can carry, or one
  // the next save would leave out.
  if (cookie.name.empty() || cookie.domain.empty() || !cookie.path.starts_with('/') ||
      !is_sendable_cookie_text(cookie.name) || !is_sendable_cookie_text(cookie.value) ||
      has_line_breaking_byte(cookie.domain) || has_line_breaking_byte(cookie.path)) {
    return std::nullopt;
  }
  const std::optional<std::int64_t> seconds = orv::number::parse_int<std::int64_t>(fields[4]);
  // The clock's last whole second is an expiry a date can give, so it is read back too.
  if (!seconds || *seconds < 0 || *seconds > kLastWholeSecond) return std::nullopt;
  cookie.expires = WallTime{} + std::chrono::seconds(*seconds);

  cookie.host_only = false;
  for (char flag : fields[5]) {
    switch (flag) {
      case 's': cookie.secure = true; break;
      case 'h': cookie.http_only = true; break;
      case 'o': cookie.host_only = true; break;
      default: return std::nullopt;
    }
  }
  if (cookie.expired_at(now)) return std::nullopt;
  return cookie;
}

}  // namespace

std::string cookie_file_line(const Cookie& cookie, WallTime now) {
  if (!cookie.expires || *cookie.expires < WallTime{} || cookie.expired_at(now)) return {};
  if (has_line_breaking_byte(cookie.name) || has_line_breaking_byte(cookie.value) ||
      has_line_breaking_byte(cookie.domain) || has_line_breaking_byte(cookie.path)) {
    return {};
  }
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(cookie.expires->time_since_epoch()).count();
  std::string flags;
  if (cookie.secure) flags += 's';
  if (cookie.http_only) flags += 'h';
  if (cookie.host_only) flags += 'o';
  return fmt::format("{}\t{}\t{}\t{}\t{}\t{}\n", cookie.name, cookie.value, cookie.domain, cookie.path, seconds,
                     flags);
}

void append_cookie_file_line(std::string& text, const Cookie& cookie, WallTime now) {
  const std::string line = cookie_file_line(cookie, now);
  // A name from a server may begin with the mark itself (it is not white
  // space); a mark of the file's own in front keeps it from being dropped.
  if (text.empty() && line.starts_with(kByteOrderMark)) text = kByteOrderMark;
  text += line;
}

std::string format_cookie_file(const std::vector<Cookie>& cookies, WallTime now) {
  std::string text;
  for (const Cookie& cookie : cookies) append_cookie_file_line(text, cookie, now);
  return text;
}

void for_each_file_cookie(std::string_view text, WallTime now, const std::function<void(Cookie)>& take) {
  // Every line the jar writes ends in a line feed. Text after the last one
  // is a line cut short, whose flags may have lost "s" or "o": read, it
  // would send a secure cookie in the clear or a host's cookie to its
  // neighbours. A line may also end in CR LF, as a copy edited elsewhere
  // can: no field holds a CR, so the one before the line feed is no part of
  // the flags. A byte-order mark before the first line is no part of the
  // first name.
  text = orv::utf8::without_byte_order_mark(text);
  for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (auto cookie = parse_line(line, now)) take(std::move(*cookie));
    text.remove_prefix(end + 1);
  }
}

std::vector<Cookie> parse_cookie_file(std::string_view text, WallTime now) {
  std::vector<Cookie> cookies;
  for_each_file_cookie(text, now, [&](Cookie cookie) { cookies.push_back(std::move(cookie)); });
  return cookies;
}

std::expected<std::string, CookieJarError> read_cookie_file(const std::filesystem::path& path) {
  const auto refused = [&](std::string_view reason) {
    return std::unexpected(CookieJarError{fmt::format("cannot read cookie file {}: {}", path.string(), reason)});
  };
  auto text = orv::file::read_regular(path, kMaxCookieFileBytes);
  if (!text) {
    if (text.error().missing) return std::string();
    return refused(text.error().message);
  }
  return std::move(*text);
}

std::expected<void, CookieJarError> replace_file_privately(const std::filesystem::path& path,
                                                          std::string_view text) {
  if (const std::error_code error = platform_os::create_private_folders(path.parent_path())) {
    return std::unexpected(CookieJarError{
        fmt::format("cannot save cookie file {}: cannot create its folder: {}", path.string(), error.message())});
  }
  // A jar behind the user's link was read through it and is written
  // through it, so the link stays.
  const auto target = orv::file::replacement_target(path);
  if (!target) {
    return std::unexpected(
        CookieJarError{fmt::format("cannot save cookie file {}: {}", path.string(), target.error())});
  }
  // A unique name per save, so that saves from two processes never write
  // into the same temporary file.
  std::filesystem::path stem = *target;
  stem.replace_extension();
  auto replaced = orv::file::replace_privately(*target, stem.string() + ".", ".partial", text);
  if (!replaced) {
    return std::unexpected(
        CookieJarError{fmt::format("cannot save cookie file {}: {}", path.string(), replaced.error())});
  }
  return {};
}

}  // namespace orv_part_http::client
