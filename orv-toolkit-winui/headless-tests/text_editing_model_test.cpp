// A text field bound to a signal (plain, with a maximum length, secure),
// built as the application builds one, or the native multi-line text area,
// through the tree and this backend onto the real shim, edited as a user
// edits: characters (accented, combining, emoji, ZWJ sequences, flags and
// lone regional indicators, Hebrew), control characters, Back and Delete,
// arrows with Shift and Ctrl, Home and End, select-all, copy, cut, paste of
// what another program left on the clipboard (line breaks, NUL, bytes that
// are not UTF-8), Enter, Tab, undo keys the box does not keep, clicks and
// double clicks. Between edits the application writes the text, turns the
// box read-only or off. After every settled turn the box's text, caret and
// selection, the focus, the clipboard, the text reported and how often it
// was match a plain model:
// a field's signal is written once per edit that changed the text, once
// per commit (Enter, focus lost) and once per application write; a text
// area reports each change of its text, with line feeds.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "orv/base/utf8.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/pieces/containers/stacks.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/inputs/enabled_effect.hpp"
#include "orv/pieces/inputs/text_field.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/scope.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/ui/headless_driver.hpp"
#include "orv/ui/loop.hpp"
#include "orv/ui/test_control.hpp"
#include "orv/ui/text_layout.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {
namespace {

namespace inputs = orv_pieces::inputs;
using orv_pieces::sources::FlagSource;
using orv_core::tree::NodeId;
using orv_reactive::Signal;
using orv_ui::Kind;
using orv_ui::Prop;
namespace tc = orv_ui::test_control;

constexpr std::uint32_t kKeyA = 0x41, kKeyC = 0x43, kKeyV = 0x56, kKeyX = 0x58, kKeyY = 0x59, kKeyZ = 0x5A,
                        kKeyDelete = 0x2E, kShift = orv_ui::kModShift, kControl = orv_ui::kModControl;
using orv_ui::kKeyBack, orv_ui::kKeyDown, orv_ui::kKeyEnd, orv_ui::kKeyEnter, orv_ui::kKeyHome, orv_ui::kKeyLeft,
    orv_ui::kKeyRight, orv_ui::kKeyTab, orv_ui::kKeyUp;
constexpr double kDotPitch = 10;  // a password's dots, one per code point

// What the user types: each a whole grapheme cluster, or a control
// character no box takes.
const std::vector<std::u32string> kTyped{U"a", U"b", U"\u00e9", U"e\u0301", U"\U0001F600",
                                         U"\U0001F469\u200D\U0001F467", U"\U0001F1EB\U0001F1F7",
                                         U"\U0001F1EF", U"\u05D0", U"\u05D1", U" ", U"!", U"7", U"\x01", U"\t"};
// What another program leaves on the clipboard.
const std::vector<std::string> kClipboard{"xy", "a\r\nb", "a\nb", "\rz", "tab\there", "\x01" "c", "ok \U0001F600",
                                          "bad\xff" "byte", "", "0123456789abcdef",
                                          std::string("p\0q", 3)};
// What the application writes; a multi-line box takes the line breaks.
const std::vector<std::string> kWritten{"Ana", "", "Zo\u00eb", "abcdefghijk", "\u05E9\u05DC\u05D5\u05DD x",
                                        "e\u0301\U0001F600"};
const std::vector<std::string> kWrittenLines{"one\ntwo", "a\r\nb", "a\nb", "\n\nx\r"};

struct FieldVariant {
  const char* name;
  bool secure;
  std::optional<std::uint32_t> max_length;
  bool area = false;   // a multi-line text area instead of the field
  bool flips = false;  // the application turns secure entry on and off
};

// A multi-line box keeps one carriage return per line break.
std::u32string kept_lines(std::u32string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] != U'\n' || i == 0 || text[i - 1] != U'\r') out += text[i] == U'\n' ? U'\r' : text[i];
  return out;
}
// What a text area reports and is written: line feeds.
std::string reported_lines(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\v') c = '\n';
  return text;
}

// The native text area, which no piece builds: its reports are counted.
struct AreaPiece {
  std::shared_ptr<std::pair<int, std::string>> reports;
  std::shared_ptr<NodeId> node;
  NodeId build(orv_pieces::BuildCtx ctx) && {
    orv_core::tree::TextAreaProps props;
    props.text = "Ana";
    props.min_lines = 6;
    *node = orv_pieces::build_native_node(ctx, "orv.text_area", orv_core::tree::AnyValue::of(std::move(props)));
    orv_pieces::bind_node_handler(*node, [reports = reports](const orv_core::tree::NativeEvent& event) {
      if (event.kind != orv_core::tree::event_kind::text_changed) return;
      ++reports->first;
      if (const auto* text = event.payload_as<std::string>()) reports->second = *text;
    });
    return *node;
  }
};

// UAX #29 classes of the typed alphabet, as far as word stops need them.
enum class Word { letter, space, other };

Word word_class(char32_t c) {
  if (c == U' ') return Word::space;
  if (c < 0x20 || c == U'!' || c == 0xFFFD || c >= 0x1F000 || c == 0x200D) return Word::other;
  return Word::letter;  // Latin, Hebrew, digits and the combining accent
}

std::string utf8_of(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) out += orv::utf8::encode(c);
  return out;
}

std::u32string code_points_of(std::string_view text) {
  std::u32string out;
  for (std::size_t pos = 0; pos < text.size();) out += orv::utf8::decode(text, pos);
  return out;
}

// The model of the box: its text in code points, and the selection's ends
// as code point positions.
struct Box {
  std::u32string text;
  std::size_t anchor = 0, active = 0;
  std::size_t lo() const { return std::min(anchor, active); }
  std::size_t hi() const { return std::max(anchor, active); }
  std::size_t units(std::size_t at) const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < at; ++i) n += text[i] >= 0x10000 ? 2 : 1;
    return n;
  }
};

class TextEditingModel {
 public:
  TextEditingModel(std::uint64_t seed, FieldVariant variant) : random_(seed), seed_(seed), variant_(variant) {}

  void run(int turns) {
    PiecePipeline pipeline;
    pipeline_ = &pipeline;
    name_ = Signal<std::string>::create("Ana");
    other_ = Signal<std::string>::create("");
    read_only_ = Signal<bool>::create(false);
    enabled_ = Signal<bool>::create(true);
    box_.text = U"Ana";
    box_.anchor = box_.active = 3;
    signal_ = "Ana";

    std::optional<orv_pieces::AnyPiece> edited_piece;
    inputs::TextFieldPiece field(name_);
    field.max_length = variant_.max_length;
    secure_ = Signal<bool>::create(variant_.secure);
    secure_model_ = variant_.secure;
    field.secure = variant_.flips ? FlagSource::computed([s = secure_] { return std::uint8_t(s.get()); })
                                  : FlagSource(std::uint8_t(variant_.secure ? 1 : 0));
    field.read_only = FlagSource::computed([r = read_only_] { return std::uint8_t(r.get()); });
    field.enabled = FlagSource::computed([e = enabled_] { return std::uint8_t(e.get()); });
    orv_pieces::containers::StackPiece form;
    form.spacing = 8;
    if (variant_.area) edited_piece.emplace(AreaPiece{area_reports_, area_node_});
    else edited_piece.emplace(std::move(field));
    form.items = orv_pieces::containers::children(std::move(*edited_piece), inputs::TextFieldPiece(other_));
    orv_reactive::Scope watchers =
        orv_reactive::with_scope(orv_reactive::Scope::root(), [] { return orv_reactive::Scope::new_child(); });
    orv_reactive::with_scope(watchers, [&] {
      orv_reactive::Effect::create([this, armed = false]() mutable {
        name_.get();
        if (std::exchange(armed, true)) ++writes_;
      });
    });
    pipeline.build(std::move(form));
    find_boxes();
    ASSERT_TRUE(field_ && other_field_);
    ASSERT_EQ(field_->kind(), variant_.secure ? Kind::password_box : Kind::text_box);
    ASSERT_EQ(field_->get_bool(Prop::accepts_return), variant_.area);
    focused_ = pipeline.window().focused() == field_;
    writes_ = 0;
    area_reports_->first = 0;
    pipeline.run_turns(turns, [this] { step(); }, [this](const std::string& when) { check(when); });
    watchers.dispose();
  }

 private:
  bool secure() const { return secure_model_; }
  void find_boxes() {
    field_ = other_field_ = nullptr;
    const auto walk = [&](const auto& self, orv_ui::Element& at) -> void {
      if (at.kind() == Kind::text_box || at.kind() == Kind::password_box) (field_ ? other_field_ : field_) = &at;
      for (const auto& child : at.children()) self(self, *child);
    };
    walk(walk, *pipeline_->window().content());
  }
  bool writable() const { return enabled_model_ && !read_only_model_; }
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  bool chance(int in) { return random_() % std::uint64_t(in) == 0; }
  orv_ui::HeadlessDriver& driver() { return static_cast<orv_ui::HeadlessDriver&>(shim::loop().driver()); }

  static bool regional(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }
  static bool pictographic(char32_t c) { return c >= 0x1F000 && !regional(c); }
  // Caret stops: between grapheme clusters, or between a password's code points.
  bool stop_at(std::size_t i) const {
    const std::u32string& t = box_.text;
    if (secure() || i == 0 || i >= t.size()) return true;
    // Regional indicators pair up into flags from the first of a run.
    if (regional(t[i - 1]) && regional(t[i])) {
      std::size_t run = 0;
      while (run < i && regional(t[i - 1 - run])) ++run;
      return run % 2 == 0;
    }
    // An accent or a ZWJ joins what is before it; an emoji after a ZWJ
    // joins the emoji before that.
    const bool joined = t[i - 1] == 0x200D && pictographic(t[i]) && i >= 2 && pictographic(t[i - 2]);
    return t[i] != 0x301 && t[i] != 0x200D && !joined;
  }
  std::size_t stop_beside(std::size_t at, bool forward) const {
    if (forward) {
      if (at >= box_.text.size()) return at;
      do ++at; while (!stop_at(at));
    } else {
      if (at == 0) return 0;
      do --at; while (!stop_at(at));
    }
    return at;
  }
  // Word boundaries: around each run of letters, each run of spaces and
  // each other cluster.
  bool word_boundary(std::size_t i) const {
    const std::u32string& t = box_.text;
    if (i == 0 || i >= t.size()) return true;
    // Regional indicators pair into flags from the first of a run, as caret
    // stops do, but word breaking looks through the marks and ZWJs between
    // them: a flag's second half after an accent stays in its word.
    if (regional(t[i])) {
      std::size_t run = 0;
      for (std::size_t j = i; j-- > 0;) {
        if (t[j] == 0x301 || t[j] == 0x200D) continue;
        if (!regional(t[j])) break;
        ++run;
      }
      if (run % 2 == 1) return false;
    }
    // An emoji after a ZWJ stays in its word, whatever is before the ZWJ.
    if (!stop_at(i) || (t[i - 1] == 0x200D && pictographic(t[i]))) return false;
    const Word before = joined_class(i - 1), after = word_class(t[i]);
    return before != after || before == Word::other || t[i - 1] == U'\r' || t[i] == U'\r';
  }
  // An accent or a ZWJ is of the word of what it joins; with nothing
  // before it to join, at the text's start, it stands alone.
  Word joined_class(std::size_t i) const {
    const std::u32string& t = box_.text;
    const auto joins = [&](std::size_t at) { return t[at] == 0x301 || t[at] == 0x200D; };
    while (i > 0 && joins(i)) --i;
    return joins(i) ? Word::other : word_class(t[i]);
  }
  std::size_t following(std::size_t at) const {
    do ++at; while (!word_boundary(at));
    return at;
  }
  std::size_t preceding(std::size_t at) const {
    do --at; while (!word_boundary(at));
    return at;
  }
  bool all_spaces(std::size_t from, std::size_t to) const {
    for (std::size_t i = from; i < to; ++i)
      if (box_.text[i] != U' ' && box_.text[i] != U'\r' && box_.text[i] != U'\t') return false;
    return from < to;
  }
  // Ctrl with an arrow: on past the word and the spaces after it, or back
  // to the start of the word, past spaces; a password goes to its ends.
  std::size_t word_beside(std::size_t at, bool forward) const {
    const std::size_t n = box_.text.size();
    if (secure()) return forward ? n : 0;
    if (forward) {
      if (at >= n) return n;
      std::size_t next = following(at);
      if (!all_spaces(at, next)) at = next;
      while (at < n && all_spaces(at, next = following(at))) at = next;
      return at;
    }
    while (at > 0) {
      const std::size_t before = preceding(at);
      if (!all_spaces(before, at)) return before;
      at = before;
    }
    return 0;
  }

  // The user's edit replaced the box's text: the piece cuts it to the
  // maximum length (the caret stays, within the cut text), the signal takes
  // it, even when the cut gives the text back as it was.
  void edited(std::u32string text, std::size_t caret) {
    // A paste of the text it replaces changes nothing but the caret.
    if (text == box_.text) {
      box_.anchor = box_.active = caret;
      return;
    }
    if (variant_.max_length && text.size() > *variant_.max_length) {
      text.resize(*variant_.max_length);
      caret = std::min(caret, text.size());
    }
    box_.text = std::move(text);
    box_.anchor = box_.active = caret;
    signal_ = variant_.area ? reported_lines(utf8_of(box_.text)) : utf8_of(box_.text);
    pending_ = !variant_.area;
    ++expected_;
  }
  void replace_selection(std::u32string_view with) {
    std::u32string text = box_.text;
    text.replace(box_.lo(), box_.hi() - box_.lo(), with);
    edited(std::move(text), box_.lo() + with.size());
  }
  void commit() {
    if (std::exchange(pending_, false)) ++expected_;
  }
  void lose_focus() {
    if (!std::exchange(focused_, false)) return;
    commit();
  }

  void step() {
    expected_ = 0;
    writes_ = 0;
    detail_.clear();
    // Mostly the user edits a field that takes it.
    last_ = !focused_ && chance(2) ? 10 : pick(16);
    if ((!enabled_model_ || read_only_model_) && chance(2)) last_ = enabled_model_ ? 13 : 14;
    if ((last_ == 13 || last_ == 14) && enabled_model_ && !read_only_model_ && !chance(3)) last_ = pick(10);
    switch (last_) {
      case 0:
      case 1:
      case 2: type(); break;
      case 3:
      case 4: delete_key(); break;
      case 5:
      case 6: arrow(); break;
      case 7: home_end(); break;
      case 8: clipboard_key(); break;
      case 9: other_keys(); break;
      case 10: click(); break;
      case 11: {  // another program fills the clipboard
        clipboard_ = kClipboard[pick(kClipboard.size())];
        driver().set_clipboard_text(clipboard_);
        break;
      }
      case 12:
        if (variant_.flips && chance(2)) flip_secure();
        else app_writes();
        break;
      case 13: {  // the application turns the field read-only or back
        read_only_model_ = !read_only_model_;
        if (variant_.area) {
          orv_pieces::inputs::send_input_update(*area_node_, orv_core::tree::AnyValue::of(orv_core::tree::TextAreaUpdate{
                                                                 orv_core::tree::TextAreaUpdate::Editable{!read_only_model_}}));
        } else {
          read_only_.set(read_only_model_);
        }
        pipeline_->settle();
        // A password box has no read-only mode: it gives the focus up.
        if (secure() && read_only_model_) lose_focus();
        break;
      }
      case 14: {  // the application turns the field off or on
        if (variant_.area) break;  // a text area has no switch
        enabled_model_ = !enabled_model_;
        enabled_.set(enabled_model_);
        pipeline_->settle();
        // A field turned off passes the focus on.
        if (!enabled_model_) lose_focus();
        break;
      }
      default: {  // Tab leaves the field for the other one
        if (!focused_ || !chance(3)) break;
        pipeline_->key(kKeyTab, chance(2) ? kShift : 0);
        lose_focus();
        break;
      }
    }
  }

  void type() {
    const std::u32string& typed = kTyped[pick(kTyped.size())];
    // Without a maximum, the text stays short enough to be seen whole.
    if (!variant_.max_length && box_.text.size() > (variant_.area ? 24u : 14u)) return;
    tc::inject_text(pipeline_->window(), utf8_of(typed));
    pipeline_->settle();
    if (!focused_ || !writable() || typed[0] < 0x20) return;
    // The box takes typed text one code point at a time.
    for (char32_t c : typed) replace_selection(std::u32string(1, c));
  }

  void delete_key() {
    const bool back = chance(2), control = chance(3);
    pipeline_->key(back ? kKeyBack : kKeyDelete, control ? kControl : 0);
    if (!focused_ || !writable()) return;
    std::size_t lo = box_.lo(), hi = box_.hi();
    if (lo == hi) {
      if (back) lo = control ? word_beside(lo, false) : stop_beside(lo, false);
      else hi = control ? word_beside(hi, true) : stop_beside(hi, true);
    }
    if (lo == hi) return;
    std::u32string text = box_.text;
    text.erase(lo, hi - lo);
    edited(std::move(text), lo);
  }

  void arrow() {
    const bool right = chance(2), control = chance(3), shift = chance(2);
    pipeline_->key(right ? kKeyRight : kKeyLeft, (control ? kControl : 0) | (shift ? kShift : 0));
    if (!focused_) return;
    if (shift) {
      box_.active = control ? word_beside(box_.active, right) : stop_beside(box_.active, right);
      return;
    }
    std::size_t caret = 0;
    if (box_.lo() != box_.hi()) {
      const std::size_t edge = right ? box_.hi() : box_.lo();
      caret = control ? word_beside(edge, right) : edge;
    } else {
      caret = control ? word_beside(box_.lo(), right) : stop_beside(box_.lo(), right);
    }
    box_.anchor = box_.active = caret;
  }

  void home_end() {
    const bool home = chance(2), shift = chance(2), control = chance(3);
    pipeline_->key(home ? kKeyHome : kKeyEnd, (shift ? kShift : 0) | (control ? kControl : 0));
    if (!focused_) return;
    if (variant_.area && !control) {  // the line's ends
      const std::u32string& t = box_.text;
      if (home) {
        const std::size_t br = box_.active == 0 ? std::u32string::npos : t.rfind(U'\r', box_.active - 1);
        box_.active = br == std::u32string::npos ? 0 : br + 1;
      } else {
        box_.active = std::min(t.find(U'\r', box_.active), t.size());
      }
    } else {
      box_.active = home ? 0 : box_.text.size();
    }
    if (!shift) box_.anchor = box_.active;
  }

  void clipboard_key() {
    const std::uint32_t keys[] = {kKeyA, kKeyC, kKeyX, kKeyV};
    const std::uint32_t key = keys[pick(std::size(keys))];
    if (key == kKeyV && variant_.area && box_.text.size() + clipboard_.size() > 30) return;
    // The other field would copy to the clipboard the model keeps.
    if (!focused_) return;
    detail_ = fmt::format("key {:#x} writable {} before {}..{}", key, writable(), box_.anchor, box_.active);
    pipeline_->key(key, kControl);
    if (key == kKeyA) {
      box_.anchor = 0;
      box_.active = box_.text.size();
    } else if (key == kKeyV) {
      if (!writable()) return;
      // A single-line box takes the first line, a multi-line one every
      // line; both up to a NUL and without the control characters that
      // typing refuses.
      std::string pasted =
          clipboard_.substr(0, clipboard_.find_first_of(variant_.area ? std::string_view("\0", 1)
                                                                      : std::string_view("\r\n\0", 3)));
      orv::utf8::make_valid(pasted);
      std::u32string kept = kept_lines(code_points_of(pasted));
      std::erase_if(kept, [](char32_t c) { return (c < 0x20 && c != U'\r') || c == 0x7F; });
      if (!kept.empty()) replace_selection(kept);
    } else if (!secure() && box_.lo() != box_.hi()) {
      // A password is never copied out.
      std::string copied = utf8_of(box_.text.substr(box_.lo(), box_.hi() - box_.lo()));
      for (char& c : copied)
        if (c == '\r') c = '\n';
      clipboard_ = copied;
      if (key == kKeyX && writable()) replace_selection(U"");
    }
  }

  // Enter submits; Up, Down and the undo keys change nothing in a
  // single-line box that keeps no undo.
  void other_keys() {
    const std::uint32_t keys[] = {kKeyEnter, kKeyUp, kKeyDown, kKeyZ, kKeyY};
    const std::uint32_t key = keys[pick(std::size(keys))];
    // Up and Down go to the nearest place on screen in a multi-line box.
    if (variant_.area && (key == kKeyUp || key == kKeyDown)) return;
    const bool control = key == kKeyZ || key == kKeyY;
    pipeline_->key(key, control ? kControl : (chance(3) ? kShift : 0));
    if (!focused_ || key != kKeyEnter) return;
    // A multi-line box takes Enter as a line break, a field submits.
    if (variant_.area && writable()) replace_selection(U"\r");
    if (!variant_.area && enabled_model_) commit();
  }

  // A press at a caret stop (a click, a Shift+click or a double click), or
  // past the text's end.
  void click() {
    if (!enabled_model_ || (secure() && read_only_model_)) return;
    const bool has_rtl = box_.text.find_first_of(U"\u05D0\u05D1\u05E9\u05DC\u05D5\u05DD") != std::u32string::npos;
    // Where right-to-left text meets the rest, or beside a ZWJ that a
    // password's Delete left at the start, one place on screen is two caret
    // stops: the model leaves such texts to the keys.
    const bool lone_zwj = !box_.text.empty() && box_.text[0] == U'\u200D';
    if ((has_rtl || lone_zwj) && !secure()) return;
    // A text area's first line, where the model clicks, may be scrolled away.
    if (variant_.area && field_->scroll().vertical_offset != 0) return;
    std::vector<std::size_t> stops;
    for (std::size_t i = 0; i <= box_.text.size(); ++i)
      if (stop_at(i)) stops.push_back(i);
    const bool past_end = !variant_.area && chance(4);
    // In a text area, the start of the first line.
    const std::size_t at = past_end ? box_.text.size() : variant_.area ? 0 : stops[pick(stops.size())];
    const orv_ui::Thickness pad = field_->get_thickness(Prop::padding);
    const orv_ui::Size size = field_->actual_size();
    double x = pad.left + 1;
    if (past_end) {
      x = size.width - pad.right - 2;
    } else if (secure()) {
      x = pad.left + double(at) * kDotPitch + 1;
    } else if (at > 0) {
      const double width = std::max(0.0, size.width - pad.horizontal());
      const orv_ui::TextLayout& layout = field_->text_layout(width);
      x = pad.left + layout.aligned_x(width) + layout.caret(box_.units(at)).x;
    }
    // As the text is scrolled; a place scrolled out of view is not
    // clicked, nor past the end of a text wider than the box. The box
    // shows its scroll within what the text reaches: a scroll kept from a
    // longer text does not move a shorter one.
    const double view = size.width - pad.horizontal();
    const double reach = secure() ? double(box_.text.size()) * kDotPitch : field_->text_layout(view).size().width;
    if (past_end && reach > view - 4) return;
    const double x0 = secure() ? 0 : field_->text_layout(view).aligned_x(view), from = std::min(0.0, x0);
    const double shown = std::clamp(field_->scroll().horizontal_offset, from, std::max(from, x0 + reach + 1 - view));
    if (!past_end) x -= shown;
    if (x < pad.left || x > size.width - pad.right - 1) return;
    const double y = variant_.area ? pad.top + 4 : size.height / 2;
    const orv_ui::Point point = field_->transform_to_window().apply({x, y});
    const int kind = variant_.area ? 0 : int(pick(3));  // 0 click, 1 Shift+click, 2 double click
    detail_ = fmt::format("click {} at {} x {} y {} size {}x{} scroll {},{}", kind, at, x, y, size.width, size.height,
                          shown, field_->scroll().vertical_offset);
    pipeline_->pass_time();
    if (kind == 1) tc::hold_modifiers(shim::loop(), kShift);
    tc::click_at(pipeline_->window(), point);
    if (kind == 2) tc::click_at(pipeline_->window(), point);
    pipeline_->settle();
    tc::hold_modifiers(shim::loop(), 0);
    focused_ = true;
    // Shift extends the selection the box kept, focused or not.
    if (kind == 1) {
      box_.active = at;
    } else if (kind == 2) {
      // The word and the spaces after it; all of a password.
      const std::size_t end = word_beside(at, true);
      box_.anchor = word_beside(end, false);
      box_.active = end;
    } else {
      box_.anchor = box_.active = at;
    }
  }

  // The field is rebuilt as the other kind of box, in its place, with its
  // text; focused, it keeps the focus with the caret at the end (all of a
  // password selected). Nothing is written or committed.
  void flip_secure() {
    secure_model_ = !secure_model_;
    secure_.set(secure_model_);
    pipeline_->settle();
    find_boxes();
    ASSERT_TRUE(field_);
    ASSERT_EQ(field_->kind(), secure_model_ ? Kind::password_box : Kind::text_box);
    const std::size_t n = box_.text.size();
    box_.anchor = focused_ && secure_model_ ? 0 : n;
    box_.active = n;
    // A password box made read-only gives the focus up.
    if (secure_model_ && read_only_model_) lose_focus();
  }

  void app_writes() {
    if (variant_.area) return area_writes();
    const std::string written = kWritten[pick(kWritten.size())];
    orv_reactive::batch([&] { name_.set(written); });
    pipeline_->settle();
    ++expected_;
    signal_ = written;
    // A text other than the one shown replaces it and discards what was
    // typed; the caret goes after it.
    if (code_points_of(written) != box_.text) {
      box_.text = code_points_of(written);
      box_.anchor = box_.active = box_.text.size();
      pending_ = false;
    }
  }

  // The text a text area is given replaces what it shows when that reads
  // differently; the change is reported as an edit's is.
  void area_writes() {
    const std::string written =
        chance(2) ? kWrittenLines[pick(kWrittenLines.size())] : kWritten[pick(kWritten.size())];
    orv_pieces::inputs::send_input_update(
        *area_node_,
        orv_core::tree::AnyValue::of(orv_core::tree::TextAreaUpdate{orv_core::tree::TextAreaUpdate::Text{written}}));
    pipeline_->settle();
    if (reported_lines(utf8_of(box_.text)) == written) return;
    const std::u32string kept = kept_lines(code_points_of(written));
    if (kept == box_.text) return;
    box_.text = kept;
    box_.anchor = box_.active = box_.text.size();
    signal_ = reported_lines(utf8_of(kept));
    ++expected_;
  }

  void check(const std::string& when) {
    SCOPED_TRACE(fmt::format("seed {}, {}, {} (step kind {} {}), model text \"{}\" {}..{}", seed_, variant_.name, when,
                             last_, detail_, reported_lines(utf8_of(box_.text)), box_.anchor, box_.active));
    EXPECT_EQ(field_->get_string(Prop::text), utf8_of(box_.text)) << "the box's text";
    EXPECT_EQ(field_->get_int(Prop::selection_start), std::int64_t(box_.units(box_.anchor))) << "the anchor";
    EXPECT_EQ(field_->get_int(Prop::selection_end), std::int64_t(box_.units(box_.active))) << "the caret";
    EXPECT_EQ(pipeline_->window().focused() == field_, focused_) << "the focus";
    if (variant_.area) {
      EXPECT_EQ(area_reports_->second, signal_) << "the text reported";
      EXPECT_EQ(std::exchange(area_reports_->first, 0), expected_) << "the reports";
    } else {
      EXPECT_EQ(name_.get_untracked(), signal_) << "the signal";
      EXPECT_EQ(writes_, expected_) << "the signal's writes";
    }
    EXPECT_EQ(driver().clipboard_text(), clipboard_) << "the clipboard";
  }

  std::mt19937_64 random_;
  std::uint64_t seed_;
  FieldVariant variant_;
  PiecePipeline* pipeline_ = nullptr;
  Signal<std::string> name_, other_;
  Signal<bool> read_only_, enabled_, secure_;
  bool secure_model_ = false;
  orv_ui::Element *field_ = nullptr, *other_field_ = nullptr;
  Box box_;
  std::string signal_, clipboard_;
  bool focused_ = false, pending_ = false, read_only_model_ = false, enabled_model_ = true;
  int writes_ = 0, expected_ = 0;
  std::uint64_t last_ = 0;
  std::string detail_;
  std::shared_ptr<std::pair<int, std::string>> area_reports_ = std::make_shared<std::pair<int, std::string>>(0, "Ana");
  std::shared_ptr<NodeId> area_node_ = std::make_shared<NodeId>();
};

TEST(TextEditingModel, TheBoxTheSignalAndTheClipboardFollowEachEditAsTheModelSays) {
  const FieldVariant variants[] = {{"plain", false, std::nullopt}, {"at most 6", false, 6u}, {"secure", true, std::nullopt},
                              {"secure at most 4", true, 4u},
                              {"multi-line", false, std::nullopt, true},
                              {"turned secure and back", false, 5u, false, true}};
  for (const FieldVariant& variant : variants)
    for_each_model_seed(50, [&](std::uint64_t seed) { TextEditingModel(seed, variant).run(150); });
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
