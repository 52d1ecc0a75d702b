#pragma once
// The one format the backend drags and receives (the payload container: a
// magic, items, and representations named by MIME type), and its
// conversion to and from the platform's data packages: file-URI lists,
// text, PNG, named formats, and the session identifier that tells a drop
// from this process's own drag.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orv/ui/drag_drop.hpp"

namespace orv_toolkit_xaml_sys::shim {

inline constexpr std::string_view kTransferFormat = "application/vnd.orv.transfer";
inline constexpr std::string_view kSessionProperty = "dev.orv.session";
inline constexpr std::string_view kUriList = "text/uri-list", kPlainText = "text/plain", kPng = "image/png";
inline constexpr uint64_t kMaxTransferBytes = 64ull << 20;
inline constexpr std::size_t kMaxRepresentations = 32;
inline constexpr std::size_t kMaxTypeName = 255;

struct Representation {
  std::string name;
  orv_ui::Bytes data;
  friend bool operator==(const Representation&, const Representation&) = default;
};

// The representations of the first item (at most 32), or "truncated
// transfer" / "invalid transfer". The magic is not checked.
std::expected<std::vector<Representation>, std::string> read_payload(std::span<const uint8_t> payload);
// A container of one item holding `representations` in order.
orv_ui::Bytes encode_payload(std::span<const Representation> representations);

// One line of a "text/uri-list" for a path, with CR LF: "file://" and the
// path for a POSIX path, "file:///" and the path with "/" for a drive path
// (C:\a b.txt); bytes outside A-Z a-z 0-9 - . / : _ ~ as %XX.
std::string file_uri_line(std::string_view path);
// The local path of a "file:" URI (unescaped; a drive path loses its
// leading "/"); an error text for what is not a URI or names no absolute
// path (an escaped "/" names none); an empty path for a URI of another
// scheme.
std::expected<std::string, std::string> path_of_uri(std::string_view uri);

// A new session identifier: a random GUID, "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
std::string new_drag_identifier();
// The identifier of the drag this process has under way, or empty.
std::string& current_drag_identifier();

// Fills a drag's package from a payload: the whole payload under the
// in-app format, text, files and PNG as the platform's own formats, and
// every other representation under its name. Fails with the failure text; what
// was set before the failure stays.
std::expected<void, std::string> fill_package(orv_ui::DataPackage& package, std::span<const uint8_t> payload);
// What a drop carries, as a payload: the in-app format unchanged, or a
// container of files, named formats and a bitmap; "transfer too large"
// past 64 MiB or 32 representations, checked before anything is copied.
std::expected<orv_ui::Bytes, std::string> read_package(const orv_ui::DataPackage& package);
// The offered type names, each followed by "\n".
std::string type_list(const orv_ui::DataPackage& package);
// Whether the package carries the identifier of this process's current drag.
bool is_own_drag(const orv_ui::DataPackage& package);

}  // namespace orv_toolkit_xaml_sys::shim
