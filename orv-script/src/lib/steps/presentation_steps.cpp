// The presentation layer's scripted mode: switching the dialog mode,
// asserting what is presented and answering it. These steps always work on
// the oldest pending presentation.

#include <fmt/format.h>

#include <filesystem>

#include "lib/step_cases.hpp"
#include "orv/base/utf8.hpp"
#include "orv/core/present/presentation.hpp"
#include "orv/localization/lookup.hpp"
#include "orv/spec/asset_roots.hpp"

namespace orv_script::cases {
namespace {

namespace present = orv_core::present;
using orv_localization::strip_bidi_isolates;

std::string title_of(const orv_spec::PresentRequest& request) {
  return std::visit([](const auto& kind) { return kind.title; }, request.value);
}

// A relative path is taken from the automation base directory. A path that
// is not valid UTF-8 is refused: answered with replacement characters it
// would name a different file.
std::expected<std::string, StepOutcome> absolute_path(const std::string& path) {
  std::filesystem::path joined(path);
  if (!joined.is_absolute()) joined = orv_spec::relative_path_base_dir() / joined;
  std::string text = joined.string();
  if (!orv::utf8::is_valid(text)) return std::unexpected(failure_outcome("respond: path is not valid UTF-8", false));
  return text;
}

std::expected<present::PresentAnswer, StepOutcome> answer_of(const steps::Respond& step) {
  if (step.dismiss) return orv_spec::DialogDismissed{};
  if (step.text) return orv_spec::DialogAnswerText{*step.text};
  if (step.path) {
    auto path = absolute_path(*step.path);
    if (!path) return std::unexpected(std::move(path.error()));
    return orv_spec::DialogAnswerPaths{{std::move(*path)}};
  }
  if (step.button) {
    // A negative index would reach the application as a huge one.
    if (*step.button < 0) return std::unexpected(failure_outcome("respond: button must not be negative", false));
    return orv_spec::DialogAnswerButton{static_cast<std::size_t>(*step.button)};
  }
  return orv_spec::DialogDismissed{};
}

}  // namespace

StepOutcome run(const steps::DialogMode& step, std::uint32_t) {
  const auto mode = step.mode == orv_script_protocol::DialogMode::Scripted ? present::DialogMode::Scripted
                                                                           : present::DialogMode::Native;
  if (auto changed = present::set_dialog_mode(mode); !changed) return failure_outcome(changed.error(), false);
  return success_outcome();
}

StepOutcome run(const steps::AssertNotPresented&, std::uint32_t) {
  const auto oldest = present::oldest_presentation();
  if (!oldest) return success_outcome();
  return failure_outcome("unanswered presentation: " + string_literal(title_of(oldest->second)), true);
}

StepOutcome run(const steps::AssertPresented& step, std::uint32_t) {
  const auto oldest = present::oldest_presentation();
  if (!oldest) return failure_outcome("no modal presented", true);
  const std::string title = strip_bidi_isolates(title_of(oldest->second));
  if (!step.title || title == strip_bidi_isolates(*step.title)) return success_outcome();
  return failure_outcome(
      fmt::format("modal title {} != expected {}", string_literal(title), string_literal(*step.title)), true);
}

StepOutcome run(const steps::Respond& step, std::uint32_t) {
  const auto oldest = present::oldest_presentation();
  if (!oldest) return failure_outcome("no modal to respond to", true);
  auto answer = answer_of(step);
  if (!answer) return answer.error();
  present::respond(oldest->first, std::move(*answer));
  drain();  // the application's continuation runs before the answer
  return success_outcome();
}

}  // namespace orv_script::cases
