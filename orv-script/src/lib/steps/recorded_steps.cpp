// Facts the framework records as they happen: URLs handed to the system to
// open and texts announced to screen readers (both while conformance
// recording is on), and kinds rendered with a placeholder.

#include <fmt/format.h>

#include <algorithm>

#include "lib/step_cases.hpp"
#include "orv/core/conformance/conformance.hpp"
#include "orv/localization/lookup.hpp"
#include "orv/spec/renderer_fallback.hpp"

namespace orv_script::cases {

using orv_localization::strip_bidi_isolates;

// Checks a step against lists the framework has collected: opened URLs, announced texts and kinds
// drawn with a placeholder. Each assertion reads its list afresh when it runs, and each failure is
// retryable, so an entry recorded later can still satisfy the first two. URLs must match exactly.
StepOutcome run(const steps::AssertOpenedUrl& step, std::uint32_t) {
  const std::vector<std::string> opened = orv_core::conformance::opened_urls();
  if (std::find(opened.begin(), opened.end(), step.url) != opened.end()) return success_outcome();
  return failure_outcome(
      fmt::format("{} was not opened (opened: {})", string_literal(step.url), quoted_list(opened)), true);
}

StepOutcome run(const steps::AssertAnnounced& step, std::uint32_t) {
  const std::vector<std::string> announced = orv_core::conformance::announcements();
  const std::string wanted = strip_bidi_isolates(step.text);
  // Any one announcement is enough, whatever its position; isolates are ignored on both sides.
  for (const std::string& text : announced)
    if (strip_bidi_isolates(text) == wanted) return success_outcome();
  return failure_outcome(
      fmt::format("{} was not announced (announced: {})", string_literal(step.text), quoted_list(announced)), true);
}

StepOutcome run(const steps::AssertNoPlaceholders& step, std::uint32_t) {
  std::vector<std::string> kept = orv_spec::missing_renderer_kinds();
  // Kinds the step allows are dropped and the rest fail it: with kinds "a" and "b" and only "b"
  // allowed, the message names "a". An empty allow list tolerates none.
  std::erase_if(kept, [&](const std::string& kind) { return std::ranges::find(step.allow, kind) != step.allow.end(); });
  if (kept.empty()) return success_outcome();
  return failure_outcome(fmt::format("rendered a placeholder for {} — no renderer on this backend. Enable the "
                                     "piece's feature for this toolkit, or add the kind to `allow:` if the gap is "
                                     "intended.",
                                     fmt::join(kept, ", ")),
                         true);
}

}  // namespace orv_script::cases
