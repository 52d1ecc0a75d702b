// Builders: collators, number texts, formatted texts, images and arrays
// whose items are computed.

#include "evaluator.hpp"
#include "orv/piece_map/expression/number_format.hpp"

namespace orv_piece_map::expression {

// Builds new values out of evaluated child expressions: collators, number texts, formatted
// sections, images and arrays. Children are evaluated through ORV_EVAL, so the first one that
// fails ends the node with its own error and later children are not read. Optional children are
// tested first, and an absent one leaves its field or std::optional at the default. Finished
// values leave through build, which fills the caller's storage and counts them against the bound
// of one evaluation.
ValueRef Evaluator::node(const Expr& e, const node::Collator& n, ExprValue& out) {
  CollatorValue c;
  ORV_EVAL(cs, *n.case_sensitive);
  ORV_EVAL(ds, *n.diacritic_sensitive);
  c.case_sensitive = is_truthy(cs);
  c.diacritic_sensitive = is_truthy(ds);
  if (n.locale) {
    ORV_EVAL(locale, *n.locale);
    c.locale = locale.to_string();
  }
  return build(e, out, std::move(c));
}

ValueRef Evaluator::node(const Expr& e, const node::NumberFormat& n, ExprValue& out) {
  ORV_EVAL(number, *n.number);
  std::optional<std::string> currency, unit;
  std::optional<double> min_digits, max_digits;
  // The pairs hold pointers, so although each pair is copied by the loop, the write through text
  // reaches currency or unit. An absent option stays nullopt, which format_number can tell apart
  // from an empty text.
  for (auto [expr, text] : {std::pair{&n.currency, &currency}, std::pair{&n.unit, &unit}}) {
    if (!*expr) continue;
    ORV_EVAL(v, **expr);
    *text = v.to_string();
  }
  // An option that is present but not a number is passed on as NaN, not as absent.
  for (auto [expr, digits] :
       {std::pair{&n.min_fraction_digits, &min_digits}, std::pair{&n.max_fraction_digits, &max_digits}}) {
    if (!*expr) continue;
    ORV_EVAL(v, **expr);
    *digits = v.as_number_or_nan();
  }
  return build(e, out, format_number(number.as_number_or_nan(), currency, unit, min_digits, max_digits));
}

ValueRef Evaluator::node(const Expr& e, const node::Format& n, ExprValue& out) {
  ExprValue::Formatted sections;
  for (const auto& s : n.sections) {
    FormattedSection section;
    if (s.vertical_align) {
      ORV_EVAL(v, *s.vertical_align);
      section.vertical_align = v.to_string();
    }
    ORV_EVAL(content, *s.content);
    // An image section keeps only its name and vertical alignment. Scale, font and colour are
    // skipped without being evaluated, so an error in one of them does not surface here.
    if (const ResolvedImage* image = content.as_image()) {
      section.image = image->name;
      sections.push_back(std::move(section));
      continue;
    }
    if (s.font_scale) {
      ORV_EVAL(v, *s.font_scale);
      section.scale = v.as_number_or_nan();
    }
    if (s.text_font) {
      ORV_EVAL(v, *s.text_font);
      std::vector<std::string> fonts;
      // An array gives one font per item, in order; any other value becomes a stack of one font.
      if (const auto* items = v.as_array()) {
        for (const auto& item : *items) fonts.push_back(item.to_string());
      } else {
        fonts.push_back(v.to_string());
      }
      section.font_stack = std::move(fonts);
    }
    if (s.text_color) {
      ORV_EVAL(v, *s.text_color);
      // A value that is not a colour leaves the section's colour unset instead of failing.
      if (const Color* c = v.as_color()) section.text_color = *c;
    }
    section.text = content.to_string();
    sections.push_back(std::move(section));
  }
  return build(e, out, std::move(sections));
}

ValueRef Evaluator::node(const Expr& e, const node::Image& n, ExprValue& out) {
  ORV_EVAL(name, *n.name);
  std::string text = name.to_string();
  if (text.empty()) return null();
  // Without a set of available images the image counts as unavailable. This has to be read before
  // text is moved into the result below.
  const bool available = ctx_.available_images && ctx_.available_images->contains(text);
  return build(e, out, ResolvedImage{std::move(text), available});
}

ValueRef Evaluator::node(const Expr& e, const node::SemiliteralArray& n, ExprValue& out) {
  ExprValue::Array items;
  items.reserve(n.items.size());
  for (const auto& item : n.items) {
    ORV_EVAL(v, *item);
    // Charged before the copy, so a growing array stops at the item that passes the bound. The
    // copy is needed because v may refer to a literal or a feature property.
    if (!charge(value_size(v))) return too_complex(e);
    items.push_back(v);
  }
  return build(e, out, std::move(items));
}

}  // namespace orv_piece_map::expression
