#pragma once
// The inner hooks that give a piece's node its element identifier: a fixed
// one, set once, or one computed from reactive state and set again whenever
// the computed text changes.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orv/core/element_id/declarations.hpp"
#include "orv/core/tree/node_id.hpp"

namespace orv_pieces {

using orv_core::element_id::DeclarationEntry;
using orv_core::tree::NodeId;

// An identifier ("family" or "family:key") and, when known, the declaration
// it belongs to; only the text reaches the node.
struct ElementIdText {
  ElementIdText(std::string text, const DeclarationEntry* declaration = nullptr)  // NOLINT
      : text(std::move(text)), declaration(declaration) {}
  ElementIdText(std::string_view text) : ElementIdText(std::string(text)) {}  // NOLINT
  ElementIdText(const char* text) : ElementIdText(std::string(text)) {}       // NOLINT

  std::string text;
  const DeclarationEntry* declaration = nullptr;
};

// An identifier computed from reactive state, with the declarations the
// text may come from.
struct ReactiveElementId {
  std::function<std::string()> text;
  std::vector<const DeclarationEntry*> declarations;
};

// Sets the identifier on the node's redirect target, then lets the shell
// catch up.
std::move_only_function<void(NodeId) &&> set_element_id_hook(ElementIdText id);
// Creates, under the current scope, an effect that computes the text
// (tracked) and sets it on the node (untracked) whenever it differs from the
// text set last.
std::move_only_function<void(NodeId) &&> reactive_element_id_hook(ReactiveElementId id);

}  // namespace orv_pieces
