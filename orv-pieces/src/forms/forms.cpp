/*
 * Builds forms as nested scopes: the form provides one FormContext, sections turn their rows into
 * a card, and each row picks up whatever context surrounds it while it is being built. A context
 * therefore has to be provided before the content under it builds. Two backend capabilities,
 * FormTrailing and FieldLabel, decide the section style, the row's minimum height and whether the
 * label is built before or after its control. A row's layout shares a FormRowState with the
 * builder, which settles it once the control has been built.
 */
#include "orv/pieces/forms/forms.hpp"

#include <memory>
#include <utility>

#include "orv/core/shell/node_wrappers.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/pieces/bind_effect.hpp"
#include "orv/pieces/containers/section_layouts.hpp"
#include "orv/pieces/contexts.hpp"
#include "orv/pieces/forms/form_row_layout.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/pieces/runtime_access.hpp"
#include "orv/reactive/scope.hpp"

namespace orv_pieces::forms {

namespace shell = orv_core::shell;
namespace tree = orv_core::tree;
using orv_reactive::Scope;

namespace {

bool supported(Cap cap) { return backend_capability_by_ref(cap) == Support::Supported; }

void merge_label(NodeId node, std::string text) {
  shell::tree_merge_props_with(node, [&] {
    orv_spec::NodeProps patch;
    patch.label = std::move(text);
    return patch;
  });
  shell::after_backend_call();
}

leaves::LabelPiece row_label(TextSource text) {
  return leaves::LabelPiece(std::move(text)).style(orv_spec::FontSpec::named(6));
}

// Grouped rows build straight into the card, under a scope carrying the marker that makes FormRow
// drop its 44 minimum height. Otherwise the rows go into a padded stack inside the card.
NodeId build_section_body(containers::Children rows, BuildCtx ctx) {
  const bool grouped = grouped_form_sections();
  tree::ContainerProps card;
  card.corner_radius = 10;
  card.surface_kind = 0;
  card.clip = 1;
  const layout::SharedLayout body_layout =
      grouped ? layout::SharedLayout(std::make_shared<containers::SectionRowsLayout>())
              : layout::SharedLayout(std::make_shared<containers::SingleChildLayout>());
  const NodeId node =
      build_native_node_with_layout(ctx, "orv.container", tree::AnyValue::of(card), body_layout);
  if (grouped) {
    const Scope scope = Scope::new_child();
    orv_reactive::with_scope(scope, [&] {
      scope.provide_context(GroupedSectionMarker{});
      containers::build_positions(std::move(rows), {node});
    });
  } else {
    dress(containers::StackPiece{std::move(rows), 10, 0}).padding(14).build({node});
  }
  return node;
}

}  // namespace

// FormTrailing alone is not enough: a backend that also supports FieldLabel gets the padded stack.
bool grouped_form_sections() { return supported(Cap::FormTrailing) && !supported(Cap::FieldLabel); }

void forms_label_accessibility(NodeId control, const TextSource& label) {
  const auto props = shell::with_tree([&](tree::NodeOps& t) { return t.node_props(control); });
  if (props && props->label) return;  // the control's own label wins
  // The effect starts from the text merged, not from a second read: the
  // merge lets the shell catch up, and a change made then must still arrive.
  std::string now = label.get_untracked();
  merge_label(control, now);
  // A fixed text was fully handled by the merge above, so no effect is needed.
  if (!label.is_computed()) return;
  bind_effect<std::string>([label] { return label.get(); },
                           [control](const std::string& text) { merge_label(control, text); },
                           std::move(now));
}

NodeId FormPiece::build(BuildCtx ctx) && {
  const Scope scope = Scope::new_child();
  return orv_reactive::with_scope(scope, [&] {
    // Rows built below find this one context and share its label column, which widens to the
    // longest label they offer.
    scope.provide_context(FormContext{});
    return std::move(content).build(ctx);
  });
}

// With a header or footer, the bare section becomes an item of an outer stack. That inner section
// has neither, so its own build takes the first branch and the recursion ends after one step.
NodeId SectionPiece::build(BuildCtx ctx) && {
  if (!header && !footer) return build_section_body(std::move(rows), ctx);
  containers::Children items;
  if (header) items.emplace_back(leaves::LabelPiece(std::move(*header)).style(orv_spec::FontSpec::named(8)));
  items.emplace_back(SectionPiece{std::move(rows), std::nullopt, std::nullopt});
  if (footer) {
    items.emplace_back(dress(leaves::LabelPiece(std::move(*footer))
                                 .style(orv_spec::FontSpec::named(8))
                                 .secondary())
                           .padding(decorators::EdgeInsets{0, 12, 0, 12}));
  }
  return containers::StackPiece{std::move(items), 6, 0}.build(ctx);
}

NodeId FormRow::build(BuildCtx ctx) && {
  const Scope scope = Scope::current();
  // Outside a form this is null, and the layout falls back to the row's own label width.
  std::shared_ptr<FormContext> form = scope.use_context<FormContext>();
  const bool field_label = supported(Cap::FieldLabel);
  const bool trailing = supported(Cap::FormTrailing);
  const bool stacking = trailing && field_label;
  // Without trailing controls the minimum is 0. With them it is 48 if field labels are supported
  // too; if not, 44, or 0 inside a grouped section.
  const double minimum_height =
      !trailing ? 0 : field_label ? 48 : scope.has_context<GroupedSectionMarker>() ? 0 : 44;

  // Held by both this function and the layout, so the state assigned after the control is built
  // reaches later layout passes.
  auto state = std::make_shared<FormRowState>(FormRowState::LabelFirst);
  layout::LayoutTraits traits;
  traits.expand_width = 1;
  const NodeId row = build_layout_node(
      ctx, std::make_shared<FormRowLayout>(trailing, stacking, minimum_height, state, std::move(form)),
      traits);

  NodeId control_node;
  if (field_label) {
    const Scope inner = Scope::new_child();
    const bool claimed = orv_reactive::with_scope(inner, [&] {
      // The label must be on offer before the control builds, and the flag is read only
      // afterwards, once the control has had its chance to claim it. The inner scope keeps the
      // offer to this row's control.
      const std::shared_ptr<const bool> taken = provide_field_label(label);
      control_node = std::move(control).build({row});
      // The child order must match the state: the control is already the first child here, so an
      // unclaimed label is appended second and the layout reads them as ControlFirst.
      return *taken;
    });
    *state = claimed ? FormRowState::ControlOnly : FormRowState::ControlFirst;
    if (!claimed) row_label(label).build({row});
  } else {
    row_label(label).build({row});
    control_node = std::move(control).build({row});
  }
  // Done last because it needs the finished control, and done in both branches, so a control that
  // claimed the label is covered too.
  forms_label_accessibility(shell::tree_identity_target(control_node), label);
  return row;
}

}  // namespace orv_pieces::forms
