#include "orv/script/action_log.hpp"

#include "../lib/number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "orv/base/console_text.hpp"
#include "orv/base/utf8.hpp"
#include "orv/script/outcome.hpp"

namespace orv_script {
namespace {

namespace steps = orv_script_protocol::steps;

std::optional<std::string> body(const orv_script_protocol::Step& step) {
  return std::visit(
      [](const auto& s) -> std::optional<std::string> {
        using Kind = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<Kind, steps::Tap>) return fmt::format("tap {}", s.id);
        if constexpr (std::is_same_v<Kind, steps::Input>)
          return fmt::format("input {} = {}", s.id, string_literal(s.text.value_or("")));
        if constexpr (std::is_same_v<Kind, steps::SetValue>)
          return fmt::format("set_value {} = {}", s.id, action_log_number(s.value));
        if constexpr (std::is_same_v<Kind, steps::Activate>) return fmt::format("activate {} = {}", s.id, s.index);
        if constexpr (std::is_same_v<Kind, steps::Select>) return fmt::format("select {} = {}", s.id, s.index);
        if constexpr (std::is_same_v<Kind, steps::Toggle>)
          return fmt::format("toggle {} = {}", s.id, s.value.value_or(true));
        if constexpr (std::is_same_v<Kind, steps::Navigate>)
          return fmt::format("navigate \u2192 {}", s.route.empty() ? "/" : s.route);
        return std::nullopt;
      },
      step);
}

}  // namespace

std::string action_log_number(double value) { return std::isnan(value) ? "NaN" : plain_number(value); }

std::optional<std::string> action_log_text(const orv_script_protocol::Step& step,
                                           const std::optional<std::string>& label, bool recording) {
  std::optional<std::string> text = body(step);
  if (!text) return std::nullopt;
  text->insert(0, recording ? kRecordingPrefix : kLoggingPrefix);
  if (label) *text += fmt::format("  \"{}\"", orv::utf8::collapse_white_space(*label));
  // Labels, IDs and routes come from the application's data and the links it
  // opened: a control character left in them would drive the terminal or,
  // in an ID or a route, split the line.
  return orv::console::escaped(*text);
}

void action_log_line(const orv_script_protocol::Step& step, const std::optional<std::string>& label,
                     bool recording) {
  std::optional<std::string> line = action_log_text(step, label, recording);
  if (!line) return;
  *line += '\n';
  // SIGPIPE is ignored from start-up, so a closed reader only fails these.
  std::fwrite(line->data(), 1, line->size(), stdout);
  std::fflush(stdout);
}

}  // namespace orv_script
