/*
 * Turns paths into percent-encoded file URIs, singly or as a list with CRLF after each entry, the
 * last included.
 */
#include "orv/spec/file_uri.hpp"

#include <filesystem>
#include <system_error>

namespace orv_spec {
namespace {

bool kept_plain(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~' || c == '/';
}

std::string absolute_path(std::string_view path) {
  if (!path.empty() && path.front() == '/') return std::string(path);
  std::error_code error;
  const std::filesystem::path base = std::filesystem::current_path(error);
  // Without a current directory the path is taken as lying under the root, so the URI still has an
  // absolute path.
  if (error) return "/" + std::string(path);
  return (base / std::filesystem::path(path)).string();
}

}  // namespace

std::string file_uri(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::string absolute = absolute_path(path);
  std::string out = "file://";
  out.reserve(out.size() + absolute.size());
  for (const char ch : absolute) {
    // Unsigned, so that bytes from 0x80 up give a valid index below: "é" in UTF-8 becomes %C3%A9.
    const auto c = static_cast<unsigned char>(ch);
    if (kept_plain(c)) {
      out += ch;
      continue;
    }
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
  }
  return out;
}

std::string file_uri_list(std::span<const std::string> paths) {
  std::string out;
  for (const std::string& path : paths) {
    out += file_uri(path);
    out += "\r\n";
  }
  return out;
}

}  // namespace orv_spec
