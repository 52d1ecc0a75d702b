#pragma once
// Capabilities that belong to one kind of piece only (such as evaluating a
// script inside a web view): a piece registers an extension for its node
// kind under a name; callers that know only a node reach it here.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "orv/core/tree/node_id.hpp"

namespace orv_core::extensions {

using tree::NodeId;
using ExtensionReply = std::move_only_function<void(std::string answer)>;

class KindExtension {
 public:
  virtual ~KindExtension() = default;
  // Owns `reply` from now on and answers through it, possibly later.
  virtual void call(NodeId node, std::string_view argument, ExtensionReply reply) = 0;
};

void register_kind_extension(std::string kind, std::string name,
                             std::shared_ptr<KindExtension> extension);

// True when an extension took the call. Otherwise (the node is gone, or its
// kind has no extension of that name) `reply` is dropped uncalled, so the
// caller must not wait for it.
bool call_kind_extension(NodeId node, std::string_view name, std::string_view argument,
                         ExtensionReply reply);

}  // namespace orv_core::extensions
