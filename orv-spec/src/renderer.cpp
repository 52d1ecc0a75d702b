/*
 * Builds the map from piece kind to renderer by calling each registered entry once, in order, so
 * the last renderer for a kind is the one kept.
 */
#include "orv/spec/renderer.hpp"

#include "orv/base/console_text.hpp"
#include "orv/base/log.hpp"

namespace orv_spec {

RendererMap renderer_registry_build() { return renderer_registry_build(orv::Registry<RENDERERS>::entries()); }

RendererMap renderer_registry_build(std::span<const RendererEntry> entries) {
  RendererMap map;
  for (RendererEntry entry : entries) {
    Renderer renderer = entry();
    const std::string_view kind = renderer.kind;
    // A duplicate is only logged, and building goes on.
    if (map.contains(kind))
      ORV_LOG(orv::log::warn, "orv_spec", "duplicate renderer for piece kind {} — later registration wins",
              orv::console::quoted(kind));
    map.insert_or_assign(kind, std::move(renderer));
  }
  return map;
}

}  // namespace orv_spec
