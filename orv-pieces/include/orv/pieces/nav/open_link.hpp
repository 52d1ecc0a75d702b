#pragma once
// The default opener of label links: "#rest" is a route inside the
// application; anything else leaves it through the system's URL launcher,
// but only as an absolute URL with an allowed scheme. Link texts can come
// from outside data (markdown, fetched text), and the launcher would
// otherwise start whatever a "file:" path or a custom scheme names.

#include <string>
#include <string_view>
#include <vector>

namespace orv_pieces::nav {

inline constexpr std::string_view kLogTarget = "orv_pieces::nav";

void open_link(std::string_view link);

// The schemes handed to the launcher, compared without regard to ASCII
// case; "http", "https" and "mailto" until changed.
void set_external_link_schemes(std::vector<std::string> schemes);

// Why `link` may not leave the application, or empty when it may.
std::string external_link_refusal(std::string_view link);

}  // namespace orv_pieces::nav
