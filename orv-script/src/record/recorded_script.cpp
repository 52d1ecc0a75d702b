// The recorded script's text: the protocol's YAML of the steps, with each
// step's label as a comment on the line that names its element or route.

#include <algorithm>

#include "orv/base/panic.hpp"
#include "orv/base/utf8.hpp"
#include "orv/script/action_log.hpp"
#include "orv/script/action_recorder.hpp"
#include "orv/script_protocol/format.hpp"

namespace orv_script {
namespace {

namespace steps = orv_script_protocol::steps;

constexpr std::string_view kMemberIndent = "    ";

// The member whose line carries the step's label, if its kind has one.
std::optional<std::string_view> label_key(const Step& step) {
  if (std::holds_alternative<steps::Navigate>(step)) return "route:";
  if (std::holds_alternative<steps::Tap>(step) || std::holds_alternative<steps::Input>(step) ||
      std::holds_alternative<steps::Activate>(step) || std::holds_alternative<steps::Select>(step) ||
      std::holds_alternative<steps::Toggle>(step))
    return "id:";
  return std::nullopt;
}

// What YAML allows in a comment: a control character anywhere makes the
// whole script unreadable, and so does a byte order mark past the start.
bool printable(char32_t c) {
  return c == U'\t' || (c >= 0x20 && c < 0x7F) || c == 0x85 || (c >= 0xA0 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD && c != 0xFEFF) || c >= 0x10000;
}

// Double quotes are left out, so the comment reads as one quoted text.
std::string comment_text(std::string_view label) {
  const std::string collapsed = orv::utf8::collapse_white_space(label);
  std::string text;
  for (std::size_t at = 0; at < collapsed.size();) {
    const char32_t c = orv::utf8::decode(collapsed, at);
    if (c != U'"' && printable(c)) orv::utf8::append(text, c);
  }
  return text;
}

}  // namespace

std::string render_recorded_script(std::span<const Step> steps, std::span<const std::optional<std::string>> labels) {
  const std::string yaml = orv_script_protocol::steps_to_yaml(steps);
  std::string out;
  out.reserve(yaml.size() + yaml.size() / 4);
  std::optional<std::size_t> index;  // the step whose lines these are
  bool labelled = false;
  for (std::size_t at = 0; at < yaml.size();) {
    std::size_t end = yaml.find('\n', at);
    if (end == std::string::npos) end = yaml.size();
    std::string_view line(yaml.data() + at, end - at);
    at = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Only a step's first line starts with "- " at the first column.
    if (line.starts_with("- ")) {
      index = index ? *index + 1 : 0;
      labelled = false;
    }
    out.append(line);
    if (index && *index < labels.size() && *index < steps.size() && !labelled && labels[*index]) {
      const std::optional<std::string_view> key = label_key(steps[*index]);
      // The step's own members stand four spaces in; deeper lines belong to
      // their values, where an argument may be named "id" too.
      if (key && line.starts_with(kMemberIndent) && line.substr(kMemberIndent.size()).starts_with(*key)) {
        out += " # \"";
        out += comment_text(*labels[*index]);
        out += '"';
        labelled = true;
      }
    }
    out += '\n';
  }
  return out;
}

namespace {
constexpr std::string_view kFlow = "flow:\n";
}  // namespace

std::string recorded_step_text(const Step& step, const std::optional<std::string>& label) {
  std::string text = render_recorded_script(std::span(&step, 1), std::span(&label, 1));
  if (!text.starts_with(kFlow)) orv::panic("a recorded step renders under flow:");
  return text.substr(kFlow.size());
}

std::string recorded_script_of(std::span<const std::string> step_texts) {
  if (step_texts.empty()) return "flow: []\n";
  std::size_t size = kFlow.size();
  for (const std::string& text : step_texts) size += text.size();
  std::string script;
  script.reserve(size);
  script += kFlow;
  for (const std::string& text : step_texts) script += text;
  return script;
}

}  // namespace orv_script
