#include "orv/pieces/sources/bind_text_source.hpp"

#include <optional>
#include <utility>

#include "orv/core/shell/wrappers.hpp"
#include "orv/pieces/bind_effect.hpp"

namespace orv_pieces::sources {

void bind_text_source(TextSource source, std::string built_with, orv_core::tree::NodeId node,
                      bool relayout, MakeTextUpdate make_update) {
  bind_text_effect(std::move(source), std::move(built_with),
                   [node, relayout, make_update = std::move(make_update)](const std::string& text) {
                     orv_core::shell::node_update_props(node, make_update(text), relayout);
                   });
}

void bind_text_effect(TextSource source, std::string built_with,
                      std::function<void(const std::string& text)> apply) {
  if (!source.is_computed()) return;
  // Seeded with the text the node shows, not with a read made now: building
  // the node let the shell catch up, and a change made then must still arrive.
  bind_effect<std::string>([source] { return source.get(); }, std::move(apply),
                           std::optional<std::string>(std::move(built_with)));
}

}  // namespace orv_pieces::sources
