/*
 * Keeps a table of extensions for each thread, keyed by node kind and extension name, and calls
 * the one that matches a node's kind.
 */
#include "orv/core/extensions/kind_extensions.hpp"

#include <map>
#include <utility>

#include "orv/core/shell/main_tasks.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/base/borrow_cell.hpp"

namespace orv_core::extensions {
namespace {

using Registry = std::map<std::pair<std::string, std::string>, std::shared_ptr<KindExtension>,
                          std::less<>>;

orv::BorrowCell<Registry>& registry() {
  thread_local orv::BorrowCell<Registry> extensions;
  return extensions;
}

}  // namespace

// Registering the same kind and name again replaces the earlier extension.
void register_kind_extension(std::string kind, std::string name,
                             std::shared_ptr<KindExtension> extension) {
  (*registry().borrow_mut())[{std::move(kind), std::move(name)}] = std::move(extension);
}

// False means the node's kind or the extension was not found, and the reply is then dropped
// unused. True says only that the extension was called.
bool call_kind_extension(NodeId node, std::string_view name, std::string_view argument,
                         ExtensionReply reply) {
  const std::optional<std::string> kind =
      shell::backend_call([&](tree::NodeOps& tree) { return tree.kind(node); });
  if (!kind) return false;
  // Copied out so that the borrow ends before the call: the extension may then register others, or
  // replace itself and still stay alive until it returns.
  std::shared_ptr<KindExtension> extension;
  {
    auto extensions = registry().borrow();
    auto found = extensions->find(std::pair(*kind, std::string(name)));
    if (found == extensions->end()) return false;
    extension = found->second;
  }
  extension->call(node, argument, std::move(reply));
  return true;
}

}  // namespace orv_core::extensions
