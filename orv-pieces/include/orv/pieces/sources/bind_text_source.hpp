#pragma once
// Keeps one text property of a built node in step with a computed text.

#include <functional>
#include <string>

#include "orv/core/tree/any_value.hpp"
#include "orv/core/tree/node_id.hpp"
#include "orv/pieces/sources/source.hpp"

namespace orv_pieces::sources {

// Turns a new text into the props update of the node's kind.
using MakeTextUpdate = std::function<orv_core::tree::AnyValue(const std::string& text)>;

// A fixed source does nothing: the node was built with its text. A computed
// one gets a binding effect, seeded with `built_with` (the text the node was
// built with), that sends make_update(text) with `relayout` whenever the
// text's bytes differ from those the node last got.
void bind_text_source(TextSource source, std::string built_with, orv_core::tree::NodeId node,
                      bool relayout, MakeTextUpdate make_update);

// As above, with `apply` doing what a changed text asks (the caller's own
// update, or none at all).
void bind_text_effect(TextSource source, std::string built_with,
                      std::function<void(const std::string& text)> apply);

}  // namespace orv_pieces::sources
