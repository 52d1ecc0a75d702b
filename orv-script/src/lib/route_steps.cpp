// Following links and routes, going back, and asserting the current route,
// through the routing services start-up installs.

#include "orv/core/ambient/window_ambient.hpp"
#include "orv/core/nav/route_table.hpp"
#include "orv/core/shell/start.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/urls/open_urls.hpp"
#include "orv/script/tree_access.hpp"
#include "step_cases.hpp"

namespace orv_script::cases {
namespace {

bool route(std::string_view path) {
  const auto& route_url = orv_core::shell::start_services().route_url;
  return route_url && route_url(path);
}

std::string_view after_scheme(std::string_view url) {
  const std::size_t at = url.find("://");
  return at == std::string_view::npos ? url : url.substr(at + 3);
}

}  // namespace

StepOutcome run(const steps::DeepLink& step, std::uint32_t) {
  drain();
  if (!route(after_scheme(step.url))) return failure_outcome("no route for " + string_literal(step.url), true);
  drain();
  return success_outcome();
}

StepOutcome run(const steps::OpenUrl& step, std::uint32_t) {
  orv_core::urls::post_open_url(step.url);
  return success_outcome();
}

StepOutcome run(const steps::Navigate& step, std::uint32_t) {
  drain();
  if (!route(step.route)) return failure_outcome("no route " + string_literal(step.route), true);
  drain();
  return success_outcome();
}

StepOutcome run(const steps::NavBack& step, std::uint32_t) {
  if (!step.native) {
    // Routers and fallback routers first, the back handlers last.
    if (orv_core::nav::nav_back()) {
      drain();
      return success_outcome();
    }
  } else {
    if (!tree_access::is_idle()) return failure_outcome("ui transitions still settling", true);
    if (tree_access::native_back()) return success_outcome();
  }
  // A split layout has nothing to pop, and that is no failure.
  const orv_core::ambient::MaybeSizeClass size = orv_core::ambient::current_size_class();
  if (orv_core::shell::tree_installed() && size && size->width != orv_core::ambient::WidthClass::Compact)
    return success_outcome();
  return failure_outcome("nothing to pop", true);
}

StepOutcome run(const steps::AssertRoute& step, std::uint32_t) {
  const auto& current_route_path = orv_core::shell::start_services().current_route_path;
  const std::optional<std::string> current =
      current_route_path ? current_route_path() : std::optional<std::string>();
  if (current == step.route) return success_outcome();
  return failure_outcome("expected route " + string_literal(step.route) + ", current " + debug_optional(current), true);
}

}  // namespace orv_script::cases
