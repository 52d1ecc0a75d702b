#include "orv/pieces/element_ids.hpp"

#include <array>

namespace orv_pieces {

namespace {

using orv_core::element_id::DeclarationEntry;

constexpr DeclarationEntry static_family(std::string_view family) {
  return DeclarationEntry{family, kPiecesPackage, kPiecesVersion, "", 0, false};
}

constexpr DeclarationEntry keyed_family(std::string_view family) {
  return DeclarationEntry{family, kPiecesPackage, kPiecesVersion, "", 0, true};
}

// One entry per declaration the package ships. The four navigation families
// at the top are declared twice; equal declarations merge into one family of
// the catalogue.
constexpr std::array kPieceDeclarations{
    // navigation: the sidebar rows, its menu, reorderable list and sections,
    // the page search and the sidebar toggle
    keyed_family("sidebar"), keyed_family("sidebar"), static_family("nav_menu"), static_family("nav_menu"),
    static_family("nav_reorder_list"), static_family("nav_reorder_list"), static_family("nav_sections"),
    static_family("orv::search"), static_family("orv::search"), static_family("orv::sidebar_toggle"),
    // documents: tabs, their close buttons, the new-document button and the strip
    keyed_family("document_tab"), keyed_family("document_close"), keyed_family("document_new"),
    keyed_family("document_strip"),
    // menus and the inspector
    keyed_family("orv_menu_item"), static_family("orv_inspector_done"),
    // the colour picker
    static_family("color_picker"), static_family("color_picker_panel"), static_family("color_picker_presets"),
    static_family("color_picker_hue"), static_family("color_picker_shade"), static_family("color_picker_value"),
    static_family("color_picker_opacity"), static_family("color_picker_cancel"), static_family("color_picker_done"),
    // split panes
    static_family("orv_split_divider"),
    // number inputs: the field, the stepper and the composed stepper's buttons
    static_family("number_field"), static_family("stepper"), keyed_family("stepper_decrement"),
    keyed_family("stepper_increment"),
};

[[maybe_unused]] const bool kPieceDeclarationsRegistered =
    (orv_core::element_id::add_declarations(kPieceDeclarations), true);

}  // namespace

const DeclarationEntry& piece_declaration(std::string_view family) {
  return orv_core::element_id::declaration_in(kPieceDeclarations, family);
}

}  // namespace orv_pieces
