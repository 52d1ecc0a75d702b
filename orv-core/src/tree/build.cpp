/*
 * Creates a node in the site's tree and then attaches it under the site's parent. The builders all
 * go through one helper and differ in the kind, props, layout, native flag and boundary flag they
 * pass to it.
 */
#include "orv/core/tree/build.hpp"

namespace orv_core::tree {
namespace {

NodeId build(const BuildSite& site, std::string_view kind, AnyValue props, SharedLayout layout,
             LayoutTraits traits, bool native, std::uint8_t boundary_flag) {
  NodeId id = site.tree.create_node(kind, std::move(props), std::move(layout), traits, native,
                                    boundary_flag != 0, Scope::current());
  // Runs while the node exists but is not yet among its parent's children, so this callback must
  // not expect to find it there.
  if (site.between_calls) site.between_calls();
  site.tree.append_child(site.parent, id);
  return id;
}

}  // namespace

NodeId build_layout_node(const BuildSite& site, SharedLayout layout, LayoutTraits traits,
                         std::uint8_t boundary_flag) {
  return build(site, "orv.layout", AnyValue(), std::move(layout), traits, false, boundary_flag);
}

NodeId build_native_node(const BuildSite& site, std::string_view kind, AnyValue props,
                         LayoutTraits traits) {
  // A native leaf takes no layout from the caller and is never a boundary, hence the fixed 0.
  return build(site, kind, std::move(props), layout::native_leaf_layout(), traits, true, 0);
}

NodeId build_native_node_with_layout(const BuildSite& site, std::string_view kind, AnyValue props,
                                     SharedLayout layout, LayoutTraits traits,
                                     std::uint8_t boundary_flag) {
  return build(site, kind, std::move(props), std::move(layout), traits, true, boundary_flag);
}

}  // namespace orv_core::tree
