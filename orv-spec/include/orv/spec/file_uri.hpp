#pragma once
// File URIs as a drop offers them under "text/uri-list": "file://" and the
// absolute path, every byte outside the unreserved set and "/" percent-
// encoded, so that spaces, "%", "#" and "?" in a name reach the reader as
// the same file. Every producer of file drops (native and synthesized)
// writes them through here.

#include <span>
#include <string>
#include <string_view>

namespace orv_spec {

inline constexpr std::string_view kUriListType = "text/uri-list";

// A relative path is taken from the process's current directory.
std::string file_uri(std::string_view path);
// One URI per path, each line ended by CR LF.
std::string file_uri_list(std::span<const std::string> paths);

}  // namespace orv_spec
