#pragma once
// A layout node whose whole content is rebuilt from a value whenever the
// value changes: the old content's scope is disposed and its nodes removed,
// then the content for the new value is built under a fresh scope. An
// absent value shows nothing.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "orv/core/layout/node_layout.hpp"
#include "orv/pieces/bind_effect.hpp"
#include "orv/pieces/containers/content_slot.hpp"
#include "orv/pieces/node_building.hpp"

namespace orv_pieces::containers {

// The values wrappers rebuild their side content from: texts, each with an
// optional second text.
using ContentEntries = std::vector<std::pair<std::string, std::optional<std::string>>>;

template <class T>
struct RebuiltContent {
  using Source = std::function<std::optional<T>()>;
  using Content = std::function<AnyPiece(const T& value)>;

  Source source;
  Content content;

  NodeId build(BuildCtx ctx) && {
    const NodeId node = build_layout_node(ctx, orv_core::layout::first_child_layout());
    auto slot = std::make_shared<ContentSlot>(node, orv_reactive::Scope::current());
    auto make = [content = std::move(content)](const std::optional<T>& value) {
      return value ? std::optional<AnyPiece>(content(*value)) : std::nullopt;
    };
    std::optional<T> built_for = orv_reactive::untrack([&] { return source(); });
    slot->replace([&] { return make(built_for); });
    // Seeded with the value built for: an unchanged value costs one
    // comparison, and content that changes its own value is rebuilt.
    watch_effect<std::optional<T>>(
        std::move(source),
        [slot, make = std::move(make)](const std::optional<T>& value) {
          slot->replace([&] { return make(value); });
        },
        EffectOrder::late, std::optional<std::optional<T>>(std::move(built_for)));
    return node;
  }
};

}  // namespace orv_pieces::containers
