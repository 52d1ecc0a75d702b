// Steps that inspect rather than act: the identifier catalogue, the mounted
// identifier prefixes, waiting for an element or for the interface to
// settle, and memory. Each performs one check; the runner repeats
// retryable failures until the step's deadline.

#include <algorithm>

#include "orv/base/utf8.hpp"
#include "orv/script/memory.hpp"
#include "orv/script/step_executor.hpp"
#include "orv/script/tree_access.hpp"
#include "step_cases.hpp"

namespace orv_script::cases {

StepOutcome run(const steps::IdCatalog&, std::uint32_t) {
  const Catalogue& catalogue = declaration_catalogue();
  if (!catalogue) return failure_outcome(catalogue.error(), false);
  return data_outcome(orv_script_protocol::id_catalog_to_json({.schema_version = 1, .declarations = *catalogue}));
}

StepOutcome run(const steps::IdMounted&, std::uint32_t) {
  // An id made of the application's data need not be UTF-8: written as it
  // is, this success would reach the client as a bare failure. Replacement
  // characters can make two families one and move a family in byte order,
  // so the list is put back in order without repeats.
  std::vector<std::string> families = tree_access::element_id_prefixes();
  for (std::string& family : families) orv::utf8::make_valid(family);
  std::ranges::sort(families);
  families.erase(std::ranges::unique(families).begin(), families.end());
  orv_json::Array prefixes;
  for (std::string& family : families) prefixes.emplace_back(std::move(family));
  return data_outcome(std::move(prefixes));
}

StepOutcome run(const steps::WaitFor& step, std::uint32_t) {
  auto node = tree_access::visible_frame_check(step.id);
  return node ? success_outcome() : std::move(node.error());
}

StepOutcome run(const steps::WaitIdle&, std::uint32_t) {
  drain();
  if (tree_access::is_idle()) return success_outcome();
  return failure_outcome("ui transitions still settling", true);
}

StepOutcome run(const steps::MemoryUsage& step, std::uint32_t) {
  return check_memory_usage(step.fail_if_above);
}

StepOutcome run(const steps::MemoryWatch&, std::uint32_t) {
  // The server runs watches itself: a watch needs the connection it writes to.
  return failure_outcome("memory_watch requires a transport connection", false);
}

}  // namespace orv_script::cases
