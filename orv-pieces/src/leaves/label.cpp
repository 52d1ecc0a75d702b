// The label's build: link fallback, scale, colour and line settings read
// untracked, the "orv.label" node, its link and selection handlers, and the
// binding effects of the settings given as function objects.

#include "orv/pieces/leaves/label.hpp"

#include <cmath>
#include <memory>
#include <utility>

#include "orv/core/backend/capability.hpp"
#include "orv/core/settings/system_settings.hpp"
#include "orv/core/shell/node_wrappers.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/pieces/bind_effect.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/nav/open_link.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/pieces/sources/bind_text_source.hpp"

namespace orv_pieces::leaves {
namespace {

namespace shell = orv_core::shell;
using orv_core::tree::AnyValue;
using orv_core::tree::LabelProps;
using orv_core::tree::LabelUpdate;

using SharedStyle = std::shared_ptr<LabelStyle>;

// The caller decides on relayout: font, run and line updates in this file pass true, while a
// colour update passes false because it leaves the size alone.
void send_label_update(NodeId node, LabelUpdate update, bool relayout) {
  shell::node_update_props(node, AnyValue::of(std::move(update)), relayout);
}

// A callback given by the user replaces the default opening of the link; the two never both run.
void follow_link(const LinkCallback& on_link, const std::string& link) {
  if (on_link) {
    on_link(link);
  } else {
    nav::open_link(link);
  }
}

// The family name is filled in only when the style is a FamilyFont, and a missing weight becomes
// kWeightUnset rather than a number that could pass for a real weight.
orv_core::text::TextFont text_font(const LabelFont& font) {
  orv_core::text::TextFont text;
  text.style = static_cast<std::uint8_t>(font.style.tag());
  if (auto* family = std::get_if<orv_spec::FamilyFont>(&font.style.value()))
    text.family = family->name;
  text.weight = font.weight.value_or(orv_core::text::kWeightUnset);
  return text;
}

// A scale that is zero, negative or not finite counts as 1; above a maximum
// m, a system text scale s > m is followed only up to m.
double effective_scale(double scale, const std::optional<double>& max_scale,
                       const orv_core::text::TextFont& font) {
  if (!std::isfinite(scale) || scale <= 0) scale = 1.0;
  if (max_scale) {
    const double system = orv_core::settings::system_text_scale(font);
    // With a system scale of 2 and a maximum of 1.5, a scale of 1 becomes 0.75, and 0.75 times 2
    // is the permitted 1.5. A system scale at or below the maximum changes nothing.
    if (system > *max_scale) scale *= *max_scale / system;
  }
  return scale;
}

// The four line settings travel together: if one of them is computed, a single effect reads them
// all and sends them as one Lines update.
struct LineSources {
  NumberSource letter_spacing;
  NumberSource line_height;
  Source<std::int32_t> line_limit;
  Source<std::uint8_t> truncation;

  bool any_computed() const {
    return letter_spacing.is_computed() || line_height.is_computed() || line_limit.is_computed() ||
           truncation.is_computed();
  }
  // Untracked for the values the node is built with, tracked inside the effect, which would
  // otherwise not run again when a source changes.
  LabelLines read(bool tracked) const {
    auto get = [tracked](const auto& source) {
      return tracked ? source.get() : source.get_untracked();
    };
    return {get(letter_spacing), get(line_height), get(line_limit), get(truncation)};
  }
};

bool any_run_links(const std::vector<StyledRun>& runs) {
  for (const StyledRun& run : runs)
    if (run.style.link) return true;
  return false;
}

// Declared early because the calls form a loop: build_label, build_link_fallback,
// LinkFallbackLabel::build and build_label again. It ends after one round, as the fallback has
// cleared the link by then.
NodeId build_label(LabelSettings s, BuildCtx ctx);

// The label inside its link fallback's decorators, already without a link.
struct LinkFallbackLabel {
  LabelSettings settings;
  NodeId build(BuildCtx ctx) && { return build_label(std::move(settings), ctx); }
};

// On a backend without text links: the label is built without its link,
// in the link colour unless it has its own, inside a decorator that follows
// the link on a tap and one that announces it as a button. The node is
// still the label's own.
NodeId build_link_fallback(LabelSettings settings, BuildCtx ctx) {
  // The link must be set, as it is dereferenced unchecked. It is moved out before the reset, which
  // build_label relies on to take its normal path the second time.
  std::string link = std::move(*settings.link);
  settings.link.reset();
  if (!settings.color)
    settings.color = ColorSource(orv_spec::ColorRef::role(orv_spec::ThemeRole::Link));
  // Copied, not moved: the inner label keeps its callback too, for links in its runs or markdown.
  LinkCallback on_link = settings.on_link;
  return dress(LinkFallbackLabel{std::move(settings)})
      .wrap(decorators::link_tap(std::move(link), std::move(on_link)))
      .wrap(decorators::accessibility_role(orv_spec::AccessRole::Button))
      .build(ctx);
}

// A link_activated event brings its own link, as for one among several runs. A plain tap names
// none, so it follows the link of the whole label and does nothing without one.
void bind_link_handler(NodeId node, const SharedStyle& style, LinkCallback on_link) {
  bind_node_handler(node, [style, on_link = std::move(on_link)](const NativeEvent& event) {
    if (event.kind == event_kind::link_activated) {
      if (const auto* link = event.payload_as<std::string>()) follow_link(on_link, *link);
    } else if (event.kind == event_kind::tap && style->link) {
      follow_link(on_link, *style->link);
    }
  });
}

// Reports the selection within the text last sent; a range that is empty
// or splits a character reports an empty selection at 0.
void bind_selection_handler(NodeId node, const SharedStyle& style, SelectionCallback on_select) {
  shell::with_tree([&](orv_core::tree::NodeOps& tree) { tree.set_selectable(node, true); });
  shell::after_backend_call();
  // The handler holds the shared style, not a copy of the text. build_content stores each new text
  // there, so offsets are cut from the current text even after the source has changed.
  bind_node_handler(node, [style, on_select = std::move(on_select)](const NativeEvent& event) {
    if (event.kind != event_kind::text_selection_changed) return;
    const auto* selection = event.payload_as<TextSelection>();
    if (!selection) return;
    const std::string& text = style->text;
    const std::uint64_t start = std::min<std::uint64_t>(selection->start, text.size());
    const std::uint64_t end = std::min<std::uint64_t>(selection->end, text.size());
    auto inside_character = [&](std::uint64_t at) {
      // UTF-8 continuation bytes have 10 as their top two bits. In "aé", bytes 61 C3 A9, offset 2
      // lies on A9 and so inside a character, while offset 3 is the end of the text and a valid
      // border.
      return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
    };
    // Runs after both ends are clamped to the text, so a range wholly past the end collapses and
    // counts as empty. In "aé" the range 1..3 reports "é", and 1..2 reports the empty selection.
    if (end <= start || (start != 0 && inside_character(start)) || inside_character(end)) {
      on_select(std::string(), 0, 0);
      return;
    }
    on_select(text.substr(start, end - start), start, end);
  });
}

NodeId build_label(LabelSettings s, BuildCtx ctx) {
  if (s.link && shell::backend_capability(orv_core::Cap::TextLinks) != orv_core::Support::Supported)
    return build_link_fallback(std::move(s), ctx);

  const orv_core::text::TextFont font = text_font(s.font);
  // The untrack covers the system scale read in effective_scale as well as the scale source, so
  // neither becomes a dependency of whoever builds the label.
  const double scale =
      orv_reactive::untrack([&] { return effective_scale(s.scale.get(), s.max_scale, font); });
  std::optional<orv_spec::ColorRef> color;
  if (s.color) color = s.color->get_untracked();

  // This one object is shared by the handlers and effects below and lives as long as any of them.
  // Its fields must be set before build_content, which reads them and writes the source, text and
  // runs back.
  auto style = std::make_shared<LabelStyle>();
  style->font = s.font;
  style->link = s.link;
  style->scale = scale;
  style->underline = s.underline;
  style->strikethrough = s.strikethrough;
  style->markdown = s.markdown;
  std::string built_text = s.text.get_untracked();
  LabelContent content = LabelPiece::build_content(*style, built_text, s.runs);
  LineSources line_sources{s.letter_spacing, s.line_height, s.line_limit, s.truncation};
  const LabelLines lines = line_sources.read(false);

  LabelProps props;
  props.text = std::move(content.text);
  props.font = s.font;
  props.scale = scale;
  props.runs = std::move(content.runs);
  props.color = color;
  props.lines = lines;
  props.secondary = s.secondary;
  props.wrap = s.wrap;
  props.selectable = s.on_select ? 1 : 0;
  props.alignment = s.alignment;
  const NodeId node = build_native_node(ctx, "orv.label", AnyValue::of(std::move(props)));

  // Links inside markdown are not looked for here, so any markdown label gets the handler, as its
  // text may gain a link later.
  if (s.on_link || s.link || s.markdown || any_run_links(s.runs))
    bind_link_handler(node, style, s.on_link);
  if (s.on_select) bind_selection_handler(node, style, std::move(s.on_select));

  const bool styled = s.markdown || style->styles_runs();
  sources::bind_text_source(s.text, std::move(built_text), node, true, [style, styled](const std::string& text) {
    // The given runs are byte ranges of the text the label was built with, so they are not applied
    // to a new one. Its runs come from markdown or from the style alone.
    LabelContent rebuilt = LabelPiece::build_content(*style, text, {});
    if (styled)
      return AnyValue::of(
          LabelUpdate{LabelUpdate::Styled{std::move(rebuilt.text), std::move(rebuilt.runs)}});
    return AnyValue::of(LabelUpdate{LabelUpdate::Text{std::move(rebuilt.text)}});
  });

  // A maximum calls for the effect even if the scale is fixed, because effective_scale then also
  // reads the system scale.
  if (s.scale.is_computed() || s.max_scale) {
    bind_effect<double>(
        [scale_source = s.scale, max_scale = s.max_scale, font] {
          return effective_scale(scale_source.get(), max_scale, font);
        },
        [node, style](double value) {
          style->scale = value;
          send_label_update(node, LabelUpdate{LabelUpdate::Font{style->font, value}}, true);
          if (!style->styles_runs()) return;
          // Starts from the source text, not from the text last sent: that one has already been
          // through the markdown parser and lost its markup.
          LabelContent rebuilt = LabelPiece::build_content(*style, style->source, {});
          send_label_update(node,
                            LabelUpdate{LabelUpdate::Styled{std::move(rebuilt.text), std::move(rebuilt.runs)}},
                            true);
        },
        std::optional<double>(scale));
  }
  if (line_sources.any_computed()) {
    bind_effect<LabelLines>([line_sources] { return line_sources.read(true); },
                            [node](const LabelLines& value) {
                              send_label_update(node, LabelUpdate{LabelUpdate::Lines{value}}, true);
                            },
                            std::optional<LabelLines>(lines));
  }
  if (s.color && s.color->is_computed()) {
    bind_effect<std::optional<orv_spec::ColorRef>>(
        [source = *s.color] { return std::optional<orv_spec::ColorRef>(source.get()); },
        [node](const std::optional<orv_spec::ColorRef>& value) {
          send_label_update(node, LabelUpdate{LabelUpdate::Color{value}}, false);
        },
        std::nullopt);
  }
  return node;
}

}  // namespace

// Consumes the settings, so a piece can be built only once.
NodeId LabelPiece::build(BuildCtx ctx) && { return build_label(std::move(settings_), ctx); }

}  // namespace orv_pieces::leaves
