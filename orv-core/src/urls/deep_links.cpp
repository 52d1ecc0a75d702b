/*
 * Turns URLs given to the application into paths for navigation and sorts launch arguments into
 * files and URLs. A link for the launch is looked up in the environment, then in the pending slot,
 * then in the navigation module. A URL parked while running goes into that slot, and the hook
 * posts its routing to the main thread.
 */
#include "orv/core/urls/deep_links.hpp"

#include <cstdlib>

#include "orv/base/ascii.hpp"
#include "orv/base/log.hpp"
#include "orv/base/utf8.hpp"
#include "orv/core/nav/route_table.hpp"
#include "orv/core/urls/open_urls.hpp"
#include "orv/process/deep_link.hpp"
#include "orv/reactive/poster.hpp"

namespace orv_core::urls {

std::string app_url_scheme() {
  const char* value = std::getenv("ORV_APP_SCHEME");
  // An unset, empty or non-UTF-8 variable falls back to the default scheme below.
  if (value != nullptr && *value != '\0' && orv::utf8::is_valid(value)) return value;
  return "travel";
}

std::string app_url(std::string_view path) { return app_url_scheme() + "://" + std::string(path); }

std::optional<std::string> app_link_path(std::string_view url) {
  const std::size_t separator = url.find("://");
  if (separator == std::string_view::npos) return std::string(url);
  if (!orv::ascii::equals_ignoring_case(url.substr(0, separator), app_url_scheme())) {
    ORV_LOG(orv::log::warn, "orv_core::urls",
            "URL {} has another application's scheme and is not routed as a deep link",
            orv::utf8::sanitize(url));
    return std::nullopt;
  }
  return std::string(url.substr(separator + 3));
}

std::optional<std::string> launch_deep_link() {
  const char* env = std::getenv("ORV_DEEPLINK");
  if (env != nullptr && *env != '\0' && orv::utf8::is_valid(env)) {
    // "travel://" alone names no place: the next source is asked.
    std::optional<std::string> path = app_link_path(env);
    if (path && !path->empty()) return path;
  }
  // Peeks rather than takes, because has_launch_deep_link runs this same lookup just to learn
  // whether a link exists.
  if (std::optional<std::string> pending = orv_process::pending_deep_link_peek())
    return pending->empty() ? std::nullopt : pending;
  std::optional<std::string> own = nav::launch_link();
  return own && !own->empty() ? own : std::nullopt;
}

bool has_launch_deep_link() { return launch_deep_link().has_value(); }

void park_unhandled_url(std::string_view url) {
  const std::optional<std::string> link = app_link_path(url);
  if (!link) return;
  // Installed before the link is stored, so the hook is in place when the link arrives.
  orv_process::pending_deep_link_install_hook(deep_link_hook);
  orv_process::pending_deep_link_set(*link);
}

void deep_link_hook() {
  // Without a main poster nothing is posted, and the link is left in the pending slot.
  if (orv_reactive::main_poster_installed()) orv_reactive::post_to_main(route_pending_deep_link);
}

void route_pending_deep_link() {
  if (std::optional<std::string> link = orv_process::pending_deep_link_take()) nav::open_url(*link);
}

bool is_absolute_path(std::string_view text) {
  if (text.starts_with('/') || text.starts_with('\\')) return true;
  // A drive letter followed by a separator.
  return text.size() >= 3 && text[1] == ':' && (text[2] == '\\' || text[2] == '/') &&
         ((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z'));
}

std::vector<std::string> split_launch_arguments(std::vector<std::string> texts) {
  std::vector<std::string> paths;
  for (std::string& text : texts) {
    if (text.empty()) continue;
    // The path test catches drive letters, which can look like a scheme: "C:\a" stays a path
    // whatever has_url_scheme says. A "file:" text keeps its prefix in the result.
    if (!has_url_scheme(text) || text.starts_with("file:") || is_absolute_path(text)) {
      paths.push_back(std::move(text));
      continue;
    }
    post_open_url(text);
  }
  return paths;
}

}  // namespace orv_core::urls
