/*
 * Turns each catalogue's Fluent source into a configured bundle and returns the bundles keyed by
 * locale; syntax errors are logged, and the parsed resource is added regardless.
 */
#include "orv/base/log.hpp"
#include "orv/fluent/parser.hpp"
#include "orv/localization/catalog.hpp"
#include "orv/localization/fluent_functions.hpp"

namespace orv_localization {

BundleMap build_bundles(std::span<const Catalog> catalogs) {
  BundleMap bundles;
  for (const Catalog& catalog : catalogs) {
    orv::fluent::Bundle bundle(catalog.locale);
    configure_bundle(bundle);
    auto resource = std::make_shared<orv::fluent::Resource>(orv::fluent::parse_resource(catalog.ftl));
    if (!resource->errors.empty())
      ORV_LOG(orv::log::warn, "orv_localization", "orv-localization: {}: {} syntax error(s)", catalog.locale,
              resource->errors.size());
    // An id defined twice keeps its first definition; nothing to report.
    bundle.add_resource(std::move(resource));
    // The last catalogue given for a locale wins whole: its bundle replaces the earlier one, and
    // their messages are not merged.
    bundles.insert_or_assign(std::string(catalog.locale), std::move(bundle));
  }
  return bundles;
}

}  // namespace orv_localization
