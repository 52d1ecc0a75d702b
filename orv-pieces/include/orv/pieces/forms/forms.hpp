#pragma once
// Forms: labelled input rows grouped in card-look sections, all rows of one
// form sharing one label column. Two backend answers steer the look: whether
// the platform puts controls at the trailing edge (FormTrailing) and whether
// a control can show its label itself (FieldLabel).

#include <optional>

#include "orv/pieces/containers/stacks.hpp"
#include "orv/pieces/piece.hpp"
#include "orv/pieces/sources/source.hpp"

namespace orv_pieces::forms {

using sources::TextSource;

// Shares one label column among every row built inside the content; makes
// no node of its own.
struct FormPiece {
  AnyPiece content;
  NodeId build(BuildCtx ctx) &&;
};

// Provided around the rows of a grouped section: rows inside are inset and
// separated by the section, so they need no minimum height of their own.
struct GroupedSectionMarker {};

struct SectionPiece {
  containers::Children rows;
  std::optional<TextSource> header;
  std::optional<TextSource> footer;
  NodeId build(BuildCtx ctx) &&;
};

struct FormRow {
  AnyPiece control;
  TextSource label;
  NodeId build(BuildCtx ctx) &&;
};

// True where forms put controls at the trailing edge but controls cannot
// show their own labels: sections there lay out their rows as a list does.
bool grouped_form_sections();

// Gives the control the row's label for accessibility, unless it already
// has a label of its own; a computed label is followed.
void forms_label_accessibility(NodeId control, const TextSource& label);

}  // namespace orv_pieces::forms
