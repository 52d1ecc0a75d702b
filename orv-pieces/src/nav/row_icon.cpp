/*
 * Makes the icons of a navigation row and the progress badge over the leading one. Text that names
 * an absolute file is shown as an image, other text as an icon, and both go through NavRowIcon.
 * The badge reads the row signal and a progress function: it is absent without an entry for the
 * row's route, a ring when the entry has a fraction, and a spinner when it has none. Conditions
 * and drawing read those sources through closures, so nothing is copied out of the row at build
 * time except its starting tint.
 */
#include "orv/pieces/nav/row_icon.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

#include "orv/core/shell/wrappers.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/pieces/bind_effect.hpp"
#include "orv/pieces/canvas/canvas.hpp"
#include "orv/pieces/containers/show.hpp"
#include "orv/pieces/decorators/layout_decorators.hpp"
#include "orv/pieces/leaves/image.hpp"
#include "orv/pieces/leaves/progress.hpp"
#include "orv/pieces/nav/show_assembly.hpp"
#include "orv/pieces/piece_builder.hpp"

namespace orv_pieces::nav {

namespace tree = orv_core::tree;

namespace {

constexpr double kBadgeSize = 20;

// Even selectors pick the first icon and odd ones the second; icon_tint must use the same rule, or
// an icon would get the other one's tint.
const std::optional<std::string>& icon_text(const NavRow& row, std::uint8_t selector) {
  return selector % 2 == 0 ? row.icon : row.second_icon;
}
const std::optional<ColorRef>& icon_tint(const NavRow& row, std::uint8_t selector) {
  return selector % 2 == 0 ? row.icon_tint : row.second_icon_tint;
}

// The entry reported for the row's destination: present with its optional
// fraction, or none.
std::optional<std::optional<double>> progress_of(const NavRow& row, const RowProgressFn& progress) {
  if (!row.route || !progress) return std::nullopt;
  // The first entry for the route wins. An entry without a fraction still fills the outer
  // optional, which is how "running, amount unknown" differs from "not running".
  for (auto& [route, fraction] : progress())
    if (route == *row.route) return fraction;
  return std::nullopt;
}

struct Badge {
  RowSignal row;
  RowProgressFn progress;
};

}  // namespace

bool is_absolute_file_path(std::string_view text) {
  // A single leading backslash is relative to the current drive: only a
  // UNC or verbatim prefix names a file outright.
  if (text.starts_with('/') || text.starts_with("\\\\")) return true;
  // "C:\x" and "C:/x" pass, but "C:x" does not, as it is relative to the current directory of that
  // drive.
  return text.size() >= 3 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':' &&
         (text[2] == '\\' || text[2] == '/');
}

NodeId NavRowIcon::build(BuildCtx ctx) && {
  // Read untracked, so whoever builds the icon does not come to depend on the row; the effect
  // below follows later tints.
  const std::optional<ColorRef> tint = orv_reactive::untrack([&] { return icon_tint(row.get(), selector); });
  leaves::ImagePiece image;
  image.source = leaves::ImageSource::computed([row = row, selector = selector]() -> leaves::ImageRef {
    // A row without icon text gives an empty path.
    return tree::ImageUpdate::Path{icon_text(row.get(), selector).value_or("")};
  });
  image.tint = tint;
  image.flag_a = icon ? 1 : 0;
  const NodeId node = std::move(image).build(ctx);
  // Sent on the first run too, so the image starts with the row's tint.
  bind_effect<std::optional<ColorRef>>(
      [row = row, selector = selector] { return icon_tint(row.get(), selector); },
      [node](const std::optional<ColorRef>& now) {
        orv_core::shell::node_update_props(node, tree::AnyValue::of(tree::ImageUpdate{tree::ImageUpdate::Tint{now}}));
      },
      std::nullopt);
  return node;
}

AnyPiece nav_row_icon(RowSignal row, std::uint8_t selector, bool icon) {
  return dress(NavRowIcon{std::move(row), selector, icon}).size(kBadgeSize, kBadgeSize);
}

void nav_progress_ring(orv_spec::DrawList& list, double width, double height, double fraction,
                       const ColorRef& tint) {
  // A fraction that is no number (nothing done of nothing to do) draws no arc.
  const double clamped = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
  // A fraction of 0.25 sweeps 90 degrees. The stroke is 2 wide and centred on its path, so the box
  // is inset by 1 on each side to keep it within bounds: a width of 20 gives 18. The lower limit
  // of 0 stops sizes under 2 from going negative.
  const orv_spec::Shape::Arc arc{-90, clamped * 360, 1, 1, std::max(width - 2, 0.0), std::max(height - 2, 0.0)};
  list.stroke(orv_spec::Shape(arc), tint, 2);
}

// Two nested conditions: the outer one asks whether there is an entry, the inner one whether it
// has a fraction. When a fraction goes from 0.2 to 0.3 both answers stay the same, and the ring's
// draw callback reads the new value.
AnyPiece nav_row_progress_badge(RowSignal row, RowProgressFn progress) {
  const auto badge = std::make_shared<const Badge>(Badge{std::move(row), std::move(progress)});
  return containers::ShowPiece::when(
      [badge] { return progress_of(badge->row.get(), badge->progress).has_value(); },
      [badge]() -> AnyPiece {
        // Flattens the two optionals, so a vanished entry and an entry without a fraction both
        // read as no fraction.
        const auto fraction = [badge] { return progress_of(badge->row.get(), badge->progress).value_or(std::nullopt); };
        return containers::ShowPiece::when([fraction] { return fraction().has_value(); },
                                           [badge, fraction]() -> AnyPiece {
                                             canvas::CanvasPiece ring{[badge, fraction](orv_spec::DrawList& list,
                                                                                       double w, double h) {
                                               // The row is read while drawing, so the ring takes
                                               // the icon tint of that moment, or the accent colour
                                               // if there is none.
                                               const NavRow row = badge->row.get();
                                               const ColorRef tint =
                                                   row.icon_tint.value_or(ColorRef::role(orv_spec::ThemeRole::Accent));
                                               nav_progress_ring(list, w, h, fraction().value_or(0), tint);
                                             }};
                                             return dress(std::move(ring)).size(kBadgeSize, kBadgeSize);
                                           })
            .otherwise([]() -> AnyPiece {
              leaves::ProgressPiece spinner;
              spinner.determinate = false;
              return dress(std::move(spinner)).size(kBadgeSize, kBadgeSize);
            });
      });
}

namespace {

// The selected icon as an image when its text names a file, else as an icon;
// the flag is the selector.
AnyPiece selected_icon(RowSignal row, bool second) {
  // The path test and the icon must be given the same selector, so that the test judges the text
  // that is then shown.
  return show_piece_assemble_flag(
      std::move(row), second,
      [](const RowSignal& r, bool s) { return is_absolute_file_path(icon_text(r.get(), s).value_or("")); },
      [](const RowSignal& r, bool s) { return nav_row_icon(r, s, false); },
      [](const RowSignal& r, bool s) { return nav_row_icon(r, s, true); });
}

}  // namespace

AnyPiece nav_row_trailing(RowSignal row) {
  // Missing and empty icon text are treated alike: nothing is shown.
  return containers::ShowPiece::when([row] { return !row.get().second_icon.value_or("").empty(); },
                                     [row]() -> AnyPiece { return selected_icon(row, true); });
}

AnyPiece nav_row_leading(RowSignal row, RowProgressFn progress) {
  // Made first from a copy of the signal, because the next statement moves row into the badge.
  AnyPiece icon = selected_icon(row, false);
  return decorators::overlay(nav_row_progress_badge(std::move(row), std::move(progress)),
                             decorators::alignment::Center)(std::move(icon));
}

}  // namespace orv_pieces::nav
