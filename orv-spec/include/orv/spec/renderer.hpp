#pragma once
// Natively rendered piece kinds: the record a backend offers for one kind,
// the link-time registry that collects those records, and the map the
// backend builds from it once at start.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "orv/base/any_value.hpp"
#include "orv/base/registry.hpp"

namespace orv_spec {

using NativeHandle = std::uint64_t;

struct Renderer {
  std::string_view kind;  // static text, a name beginning "orv.piece."
  // Builds the native control for a node (its 64-bit context word). The
  // properties must be the renderer's own type; anything else is a
  // programming error and stops with the renderer's fixed message.
  std::function<NativeHandle(const orv::AnyValue& props, std::uint64_t node)> create;
  // Properties of another type are ignored.
  std::function<void(NativeHandle, const orv::AnyValue& props)> update;
  // No proposed width reaches the control as -1.
  std::function<std::pair<double, double>(NativeHandle, std::optional<double> proposed_width)> measure;
  std::uint64_t flags = 0;
  // Optional: hears the control of a removed node just before the backend
  // forgets it.
  std::function<void(NativeHandle)> release;
};

using RendererEntry = Renderer (*)();

// ORV_REGISTER(RENDERERS, &make_stepper_renderer);
struct RENDERERS {
  using Entry = RendererEntry;
};

using RendererMap = std::unordered_map<std::string_view, Renderer>;

// Calls every entry in registry order; a later entry for a kind replaces an
// earlier one, with a warning.
RendererMap renderer_registry_build();
RendererMap renderer_registry_build(std::span<const RendererEntry> entries);

}  // namespace orv_spec
