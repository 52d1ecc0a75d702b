/*
 * Turns a type-erased update into one line of text that names its record, the variant chosen in it
 * and that variant's values. describe_update() tries the known record types in turn; for a record
 * that holds a variant, one_of() writes the names and calls a visitor, which passes the chosen
 * alternative's members to fields(). That in turn renders each value through the overloaded text()
 * functions, which call each other for nested values. Nothing is kept between calls, so equal
 * updates give equal text.
 */
#include "orv/testing/describe_update.hpp"

#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/windows/window_change.hpp"

namespace orv::testing {
namespace {

namespace tree = orv_core::tree;
namespace windows = orv_core::windows;
using orv_spec::ColorRef;
using orv_spec::Paint;

// Every overload is declared first, so that the optional and list forms
// find them all.
std::string text(std::string_view s);
std::string text(const std::string& s);
std::string text(double v);
std::string text(bool v);
std::string text(const orv_geometry::Rgba& c);
std::string text(const ColorRef& color);
std::string text(const orv_spec::GradientStop& stop);
std::string text(const Paint& paint);
std::string text(const orv_spec::FontSpec& font);
std::string text(const orv_spec::TextDecoration& d);
std::string text(const orv_spec::StyledRun& run);
std::string text(const tree::LabelFont& f);
std::string text(const tree::LabelLines& l);
std::string text(const tree::ContainerBorder& b);
std::string text(const tree::ContainerShadow& s);
std::string text(const tree::ContainerProps& p);
std::string text(const tree::NavRowProgress& p);
std::string text(const tree::NavMenuItems& m);
std::string text(const std::variant<std::uint32_t, std::string>& icon);
std::string text(const std::shared_ptr<const std::vector<std::uint8_t>>& bytes);
std::string text(const orv_geometry::Size& size);
std::string text(const orv_geometry::Point& point);
std::string text(windows::WindowState state);
std::string text(windows::CaptionButton button);
// Gives integers an exact match. Without it, an int argument would be ambiguous, since its
// conversions to double and to bool rank the same. The constraint leaves bool to its own overload,
// which prints a word instead of a number.
template <class T>
  requires std::is_integral_v<T> && (!std::is_same_v<T, bool>)
std::string text(T v);
// These templates call text() on element types such as std::string or double, for which
// argument-dependent lookup does not search this namespace. Such calls find only overloads
// declared before the template's definition, so a new overload belongs in this block of
// declarations too.
template <class T>
std::string text(const std::optional<T>& v);
template <class T>
std::string text(const std::vector<T>& items);

// The quotes tell text from other values: the string 7 prints as "7" and the number as 7, and an
// empty string still shows as "".
std::string text(std::string_view s) { return fmt::format("\"{}\"", s); }
// Callers need a real string or string_view here. A bare char pointer converts to bool by a
// standard conversion, which beats the conversion to either string class, so it would print as
// true.
std::string text(const std::string& s) { return text(std::string_view(s)); }
std::string text(double v) { return fmt::format("{}", v); }
std::string text(bool v) { return v ? "true" : "false"; }
template <class T>
  requires std::is_integral_v<T> && (!std::is_same_v<T, bool>)
std::string text(T v) {
  // The unary plus promotes types narrower than int, so that a character type prints as its
  // number: a char holding 'A' gives 65, not A.
  return fmt::format("{}", +v);
}

std::string text(const orv_geometry::Rgba& c) {
  return fmt::format("rgba({},{},{},{})", c.r, c.g, c.b, c.a);
}
// A light and dark pair prints both of its halves through text(), and a role prints as its number.
// The alpha appears only when it is set: role 3 with alpha 0.5 gives role(3,0.5), without one
// role(3). An alternative that is neither goes to its own overload.
std::string text(const ColorRef& color) {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, orv_spec::LightDark>)
          return fmt::format("light-dark({},{})", text(v.light), text(v.dark));
        else if constexpr (std::is_same_v<V, orv_spec::RoleColor>)
          return v.alpha ? fmt::format("role({},{})", static_cast<int>(v.role), *v.alpha)
                         : fmt::format("role({})", static_cast<int>(v.role));
        else return text(v);
      },
      color.value());
}

template <class T>
std::string text(const std::optional<T>& v) {
  // A missing value prints as a bare none, so it can't be mistaken for a string with that content,
  // which would be in quotes.
  return v ? text(*v) : std::string("none");
}
template <class T>
std::string text(const std::vector<T>& items) {
  std::string out = "[";
  // The comma goes before each item but the first, so 1, 2, 3 gives [1,2,3] and an empty list
  // gives []. The overload is picked by the element type, which lets lists of records or of
  // optionals work without code of their own.
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + text(items[i]);
  return out + "]";
}

std::string text(const orv_spec::GradientStop& stop) {
  // The colour comes first, then its place on the gradient: role 3 at 0.5 gives role(3)@0.5.
  return fmt::format("{}@{}", text(stop.color), stop.offset);
}
std::string text(const Paint& paint) {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        // A plain colour prints without a wrapper, exactly as a ColorRef does elsewhere. The last
        // branch takes whatever alternative is left, so a new kind of paint needs its own branch
        // above it, or it would either fail to compile or be labelled conic.
        if constexpr (std::is_same_v<V, ColorRef>) return text(v);
        else if constexpr (std::is_same_v<V, orv_spec::LinearGradient>)
          return fmt::format("linear({},{},{},{},{})", v.start.x, v.start.y, v.end.x, v.end.y,
                             text(v.stops));
        else if constexpr (std::is_same_v<V, orv_spec::RadialGradient>)
          return fmt::format("radial({},{},{},{})", v.center.x, v.center.y, v.radius, text(v.stops));
        else
          return fmt::format("conic({},{},{},{})", v.center.x, v.center.y, v.angle, text(v.stops));
      },
      paint.value);
}

std::string text(const orv_spec::FontSpec& font) {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        // The word in front says which form of font was set, because a bare number could be a
        // style as well as a pixel size. The family form is the remaining case and adds the quoted
        // name after the size.
        if constexpr (std::is_same_v<V, orv_spec::NamedFont>) return fmt::format("named({})", +v.style);
        else if constexpr (std::is_same_v<V, orv_spec::SizedFont>) return fmt::format("size({})", v.pixels);
        else return fmt::format("family({},{})", v.pixels, text(v.name));
      },
      font.value());
}
std::string text(const orv_spec::TextDecoration& d) {
  return fmt::format("decoration({},{})", text(d.color), +d.line_style);
}
std::string text(const orv_spec::StyledRun& run) {
  const orv_spec::RunStyle& s = run.style;
  // Doubled braces in the format string print one literal brace. A run over 0 to 5 therefore
  // starts with 0..5:{ and goes on with the style's values, unset ones as none. The values carry
  // no labels, so the order of the arguments is the only key to them, and changing it changes the
  // meaning of the text.
  return fmt::format("{}..{}:{{{},{},{},{},{},{},{},{},{},{},{},{},{}}}", run.start, run.end,
                     text(s.font), s.size_scale, text(s.italic), text(s.reserved_flag),
                     text(s.monospace), text(s.typography_a), text(s.typography_b), text(s.weight),
                     text(s.link), text(s.foreground), text(s.background), text(s.underline),
                     text(s.strikethrough));
}
std::string text(const tree::LabelFont& f) {
  return fmt::format("{{{},{},{},{},{},{}}}", text(f.style), text(f.italic), text(f.second_flag),
                     text(f.weight), text(f.typography_a), text(f.typography_b));
}
std::string text(const tree::LabelLines& l) {
  return fmt::format("{{{},{},{},{}}}", l.letter_spacing, l.line_height, l.line_limit, +l.truncation);
}
std::string text(const tree::ContainerBorder& b) {
  return fmt::format("border({},{})", text(b.color), b.width);
}
std::string text(const tree::ContainerShadow& s) {
  return fmt::format("shadow({},{},{},{})", text(s.color), s.dx, s.dy, s.blur);
}
std::string text(const tree::ContainerProps& p) {
  // Shadow, border and paint go through text() because they are records or may be unset. The three
  // values with a unary plus are promoted first, so that they print as numbers even when they are
  // stored in a narrow type.
  return fmt::format("{{{},{},{},{},{},{},{}}}", text(p.shadow), text(p.border), p.corner_radius,
                     text(p.paint), +p.corner_mask, +p.surface_kind, +p.clip);
}
std::string text(const tree::NavRowProgress& p) { return fmt::format("{}:{}", p.row, text(p.fraction)); }
std::string text(const tree::NavMenuItems& m) {
  std::vector<std::size_t> menu_sizes;
  // Only the number of entries in each menu is shown, not the entries themselves: menus with two
  // and zero entries give [2,0]. Two updates that differ only inside a menu of the same size thus
  // read the same.
  for (const auto& menu : m.menus) menu_sizes.push_back(menu.size());
  return fmt::format("{{{},{},{},{},{},{},{},{},{},{},{},{},{}}}", text(m.selected), text(m.titles),
                     text(m.icons), text(m.second_icons), text(m.icon_tints),
                     text(m.second_icon_tints), text(m.glyphs), text(m.tab_ids), text(m.route_keys),
                     text(m.section_titles), text(m.section_ids), text(menu_sizes), +m.menu_flag);
}
std::string text(const std::variant<std::uint32_t, std::string>& icon) {
  // The visitor picks the overload by the alternative held: a numeric icon prints bare, a named
  // one in quotes.
  return std::visit([](const auto& v) { return text(v); }, icon);
}
std::string text(const std::shared_ptr<const std::vector<std::uint8_t>>& bytes) {
  // Prints the length and leaves the content out, which keeps the line short for large data. A
  // null pointer gives none, while an empty buffer gives bytes(0).
  return bytes ? fmt::format("bytes({})", bytes->size()) : std::string("none");
}

std::string text(const orv_geometry::Size& size) { return fmt::format("{}x{}", size.width, size.height); }
std::string text(const orv_geometry::Point& point) { return fmt::format("({},{})", point.x, point.y); }
std::string text(windows::WindowState state) {
  // Indexed by the enumerator's numeric value, so the names must stay in the order of those
  // values.
  constexpr std::array<std::string_view, 4> names{"Normal", "Minimised", "Maximised", "FullScreen"};
  const auto i = static_cast<std::size_t>(state);
  // A value past the table prints as its number instead of reading outside the array: 4 gives "4"
  // without the quotes.
  return i < names.size() ? std::string(names[i]) : text(+i);
}
std::string text(windows::CaptionButton button) {
  using B = windows::CaptionButton;
  // There is no default label, so a compiler that warns about unhandled enumerators can point out
  // a new button. A value that matches no case leaves the switch and prints as its number below.
  switch (button) {
    case B::AlwaysOnTop: return "AlwaysOnTop";
    case B::SkipTaskbar: return "SkipTaskbar";
    case B::Resizable: return "Resizable";
    case B::MinimiseButton: return "MinimiseButton";
    case B::MaximiseButton: return "MaximiseButton";
    case B::Closable: return "Closable";
    case B::Visible: return "Visible";
  }
  return text(+static_cast<std::uint8_t>(button));
}

// "Record.Variant(fields)", the variant's fields given by `fields`.
template <class... Variants, class Fields>
std::string one_of(std::string_view record, const std::variant<Variants...>& change,
                   const std::array<std::string_view, sizeof...(Variants)>& names, Fields fields) {
  // The variant's index selects the name, so names must list the alternatives in the order the
  // variant declares them. The array has one slot per alternative: a surplus name does not
  // compile, but a missing one leaves an empty string at the end, which would print as a record
  // and a dot without a name. Example: index 1 of PickerUpdate with options A and B gives
  // PickerUpdate.Options(["A","B"]).
  return fmt::format("{}.{}({})", record, names[change.index()], std::visit(fields, change));
}

// Joins the values with a comma and a space, from left to right, as the fold over the comma
// operator guarantees that order. An empty out marks the first value; this works because text()
// never returns an empty string, even an empty one being rendered as two quotes. A title Hi and a
// true flag give "Hi", true.
std::string fields(const auto&... values) {
  std::string out;
  ((out += (out.empty() ? "" : ", ") + text(values)), ...);
  return out;
}

}  // namespace

// Tries one record type after another and returns at the first that matches. A record with plain
// members prints them in braces, one with a variant goes through one_of(). A new record type needs
// a branch here, and until it has one it gets the generic text at the end.
std::string describe_update(const orv_core::tree::AnyValue& update) {
  using namespace tree;
  if (auto* u = update.get_if<ToggleUpdate>())
    return fmt::format("ToggleUpdate{{{},{}}}", u->selector, u->value);
  if (auto* u = update.get_if<StepperUpdate>()) return fmt::format("StepperUpdate{{{}}}", u->value);
  if (auto* u = update.get_if<SliderUpdate>())
    return fmt::format("SliderUpdate{{{},{},{}}}", u->selector, u->flag, u->number);
  if (auto* u = update.get_if<LabelUpdate>())
    return one_of("LabelUpdate", u->change,
                  {"Text", "Markup", "Style", "Color", "Font", "Styled", "Lines"},
                  [](const auto& v) -> std::string {
                    using V = std::decay_t<decltype(v)>;
                    // The alternatives have different members, so the choice must be made with if
                    // constexpr: only the branch for the held type is compiled, and the others may
                    // name members it lacks. Style copies its numbers into a vector of double so
                    // that the list overload of text() can print them. Lines is what remains for
                    // the last branch.
                    if constexpr (std::is_same_v<V, LabelUpdate::Text> ||
                                  std::is_same_v<V, LabelUpdate::Markup>)
                      return fields(v.text);
                    else if constexpr (std::is_same_v<V, LabelUpdate::Style>)
                      return fields(std::vector<double>(v.numbers.begin(), v.numbers.end()));
                    else if constexpr (std::is_same_v<V, LabelUpdate::Color>) return fields(v.color);
                    else if constexpr (std::is_same_v<V, LabelUpdate::Font>) return fields(v.font, v.scale);
                    else if constexpr (std::is_same_v<V, LabelUpdate::Styled>) return fields(v.text, v.runs);
                    else return fields(v.lines);
                  });
  if (auto* u = update.get_if<ButtonUpdate>())
    return one_of("ButtonUpdate", u->change,
                  {"Title", "TitleWithIcon", "Enabled", "Selected", "Content", "Style"},
                  [](const auto& v) -> std::string {
                    using V = std::decay_t<decltype(v)>;
                    // Style shows only its kind, so two styles of the same kind read the same here
                    // whatever else they hold.
                    if constexpr (std::is_same_v<V, ButtonUpdate::Title>) return fields(v.title);
                    else if constexpr (std::is_same_v<V, ButtonUpdate::TitleWithIcon>)
                      return fields(v.title, v.icon);
                    else if constexpr (std::is_same_v<V, ButtonUpdate::Enabled>) return fields(v.enabled);
                    else if constexpr (std::is_same_v<V, ButtonUpdate::Selected>) return fields(v.selected);
                    else if constexpr (std::is_same_v<V, ButtonUpdate::Content>)
                      return fields(v.title, v.content_style);
                    else return fields(v.style.kind);
                  });
  if (auto* u = update.get_if<PickerUpdate>())
    return one_of("PickerUpdate", u->change, {"SelectedIndex", "Options", "Enabled"},
                  [](const auto& v) -> std::string {
                    using V = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<V, PickerUpdate::SelectedIndex>) return fields(v.index);
                    else if constexpr (std::is_same_v<V, PickerUpdate::Options>) return fields(v.options);
                    else return fields(v.enabled);
                  });
  if (auto* u = update.get_if<TextFieldUpdate>())
    return one_of("TextFieldUpdate", u->change,
                  {"SetText", "Placeholder", "FieldLabel", "Enabled", "Select"},
                  [](const auto& v) -> std::string {
                    using V = std::decay_t<decltype(v)>;
                    // Placeholder and FieldLabel share a branch since both carry just a text; the
                    // variant's name in front keeps them apart. SetText also shows its from_edit
                    // flag, so two updates with the same text can still differ.
                    if constexpr (std::is_same_v<V, TextFieldUpdate::SetText>)
                      return fields(v.text, v.from_edit);
                    else if constexpr (std::is_same_v<V, TextFieldUpdate::Placeholder> ||
                                       std::is_same_v<V, TextFieldUpdate::FieldLabel>)
                      return fields(v.text);
                    else if constexpr (std::is_same_v<V, TextFieldUpdate::Select>)
                      return fields(v.start, v.end);
                    else return fields(v.enabled);
                  });
  if (auto* u = update.get_if<TextAreaUpdate>())
    return one_of("TextAreaUpdate", u->change, {"Text", "Editable", "Selectable", "SpellCheck"},
                  [](const auto& v) -> std::string {
                    using V = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<V, TextAreaUpdate::Text>) return fields(v.text);
                    else if constexpr (std::is_same_v<V, TextAreaUpdate::Editable>) return fields(v.editable);
                    else if constexpr (std::is_same_v<V, TextAreaUpdate::Selectable>) return fields(v.selectable);
                    else return fields(v.spell_check);
                  });
  if (auto* u = update.get_if<ProgressUpdate>())
    return one_of("ProgressUpdate", u->change, {"Indeterminate", "Value", "Tint", "Active"},
                  [](const auto& v) -> std::string {
                    using V = std::decay_t<decltype(v)>;
                    // Indeterminate is the alternative left for the last branch. It shows no
                    // values, so the result is ProgressUpdate.Indeterminate() with empty
                    // parentheses.
                    if constexpr (std::is_same_v<V, ProgressUpdate::Value>) return fields(v.value);
                    else if constexpr (std::is_same_v<V, ProgressUpdate::Tint>) return fields(v.rgba);
                    else if constexpr (std::is_same_v<V, ProgressUpdate::Active>) return fields(v.active);
                    else return "";
                  });
  if (auto* u = update.get_if<NavMenuUpdate>())
    return one_of("NavMenuUpdate", u->change, {"Selection", "Items", "Progress", "Marks"},
                  [](const auto& v) -> std::string {
                    using V = std::decay_t<decltype(v)>;
                    // Progress and Marks both end in the last branch and print their rows; only
                    // the name written by one_of() says which of the two it was.
                    if constexpr (std::is_same_v<V, NavMenuUpdate::Selection>) return fields(v.index);
                    else if constexpr (std::is_same_v<V, NavMenuUpdate::Items>) return fields(v.items);
                    else return fields(v.rows);
                  });
  if (auto* u = update.get_if<ContainerUpdate>())
    return one_of("ContainerUpdate", u->change, {"Style", "Background", "Surface", "Clear"},
                  [](const auto& v) -> std::string {
                    using V = std::decay_t<decltype(v)>;
                    // Clear is the alternative without values to show and prints empty
                    // parentheses.
                    if constexpr (std::is_same_v<V, ContainerUpdate::Style>) return fields(v.props);
                    else if constexpr (std::is_same_v<V, ContainerUpdate::Background>) return fields(v.paint);
                    else if constexpr (std::is_same_v<V, ContainerUpdate::Surface>) return fields(v.code);
                    else return "";
                  });
  if (auto* u = update.get_if<ImageUpdate>())
    return one_of("ImageUpdate", u->change, {"Tint", "Path", "Bytes", "Registered"},
                  [](const auto& v) -> std::string {
                    using V = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<V, ImageUpdate::Tint>) return fields(v.color);
                    else if constexpr (std::is_same_v<V, ImageUpdate::Path>) return fields(v.path);
                    else if constexpr (std::is_same_v<V, ImageUpdate::Bytes>) return fields(v.bytes);
                    else return fields(v.image);
                  });
  if (auto* u = update.get_if<ListItemUpdate>())
    return one_of("ListItemUpdate", u->change,
                  {"Title", "Subtitle", "Detail", "Icon", "Accent", "Checked"},
                  [](const auto& v) -> std::string {
                    using V = std::decay_t<decltype(v)>;
                    // Title, Subtitle and Detail fall through to the last branch, which prints
                    // their common text member.
                    if constexpr (std::is_same_v<V, ListItemUpdate::Icon>) return fields(v.icon);
                    else if constexpr (std::is_same_v<V, ListItemUpdate::Accent>) return fields(v.color);
                    else if constexpr (std::is_same_v<V, ListItemUpdate::Checked>) return fields(v.checked);
                    else return fields(v.text);
                  });
  if (auto* u = update.get_if<NavUpdate>())
    return one_of("NavUpdate", u->change,
                  {"ShowPage", "PopPage", "Title", "SidebarVisible", "InUse", "Mode", "CurrentPage",
                   "PageOrder", "Gated", "Hold", "BackFlag", "Extra", "Collapse"},
                  [](const auto& v) -> std::string {
                    using V = std::decay_t<decltype(v)>;
                    using N = NavUpdate;
                    // PopPage and Collapse have no branch of their own and print empty
                    // parentheses. An alternative added to NavUpdate would land there as well and
                    // lose its values without a compile error, so it needs both a branch and a
                    // name in the list above.
                    if constexpr (std::is_same_v<V, N::ShowPage>) return fields(v.title, v.member);
                    else if constexpr (std::is_same_v<V, N::Title>) return fields(v.title);
                    else if constexpr (std::is_same_v<V, N::SidebarVisible>) return fields(v.visible);
                    else if constexpr (std::is_same_v<V, N::InUse>) return fields(v.in_use);
                    else if constexpr (std::is_same_v<V, N::Mode>) return fields(v.mode);
                    else if constexpr (std::is_same_v<V, N::CurrentPage>) return fields(v.index);
                    else if constexpr (std::is_same_v<V, N::PageOrder>) return fields(v.indices);
                    else if constexpr (std::is_same_v<V, N::Gated>) return fields(v.gated);
                    else if constexpr (std::is_same_v<V, N::Hold>) return fields(v.hold);
                    else if constexpr (std::is_same_v<V, N::BackFlag>) return fields(v.back);
                    else if constexpr (std::is_same_v<V, N::Extra>) return fields(v.value);
                    else return std::string();
                  });
  if (auto* u = update.get_if<NavSearchUpdate>())
    return one_of("NavSearchUpdate", u->change, {"Text", "Scope", "Suggestions"},
                  [](const auto& v) -> std::string {
                    using V = std::decay_t<decltype(v)>;
                    // Suggestions is the remaining case: its list of texts prints in brackets,
                    // followed by the number.
                    if constexpr (std::is_same_v<V, NavSearchUpdate::Text>) return fields(v.text);
                    else if constexpr (std::is_same_v<V, NavSearchUpdate::Scope>) return fields(v.scope);
                    else return fields(v.texts, v.number);
                  });
  if (auto* u = update.get_if<CoverUpdate>())
    return one_of("CoverUpdate", u->change, {"Show", "Shield", "Hide"},
                  [](const auto& v) -> std::string {
                    using V = std::decay_t<decltype(v)>;
                    // Show prints the shield before the background, and Hide, the case left over,
                    // prints nothing in its parentheses.
                    if constexpr (std::is_same_v<V, CoverUpdate::Show>) return fields(v.shield, v.background);
                    else if constexpr (std::is_same_v<V, CoverUpdate::Shield>) return fields(v.shield);
                    else return "";
                  });
  // This update is itself the variant, so it is passed to one_of() directly, not through a change
  // member as in the records above.
  if (auto* u = update.get_if<windows::WindowChange>())
    return one_of("WindowChange", *u,
                  {"State", "ContentProtection", "ContentSize", "Limits", "CaptionButton", "Reserved",
                   "Appearance", "Attention"},
                  [](const auto& v) -> std::string {
                    using V = std::decay_t<decltype(v)>;
                    // The types tested here carry a Change suffix that the printed names drop.
                    // Reserved is the alternative left for the last branch, which shows no values
                    // for it.
                    if constexpr (std::is_same_v<V, windows::StateChange>) return fields(v.state);
                    else if constexpr (std::is_same_v<V, windows::ContentProtectionChange>) return fields(v.on);
                    else if constexpr (std::is_same_v<V, windows::ContentSizeChange>)
                      return fields(v.size, v.position);
                    else if constexpr (std::is_same_v<V, windows::LimitsChange>) return fields(v.min, v.max);
                    else if constexpr (std::is_same_v<V, windows::CaptionButtonChange>)
                      return fields(v.button, v.on);
                    else if constexpr (std::is_same_v<V, windows::AppearanceChange>) return fields(v.dark);
                    else if constexpr (std::is_same_v<V, windows::AttentionChange>) return fields(v.until_active);
                    else return "";
                  });
  // Reached when no type above matched, an update without a value included. The text is the same
  // for all of these, so it can't tell one from another.
  return "update";
}

}  // namespace orv::testing
