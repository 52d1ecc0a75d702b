// What assistive technology reads of a small screen, built as the
// application builds one, through the tree and this backend onto the real
// shim, kept in step with a plain model: a heading, a button, a switch, a
// slider with a spoken value, a field named by its form row, a button shown
// only now and then, a button with content, images with and without a
// description, and a list of named rows. Random turns switch the language
// every name is written in, turn controls off and on (one by one, or the
// section holding them), hide and show that section, set and flip states
// and values (the application and the user), show and remove the
// conditional button, change, reorder and scroll the rows (so cells are
// recycled), move the focus and make announcements. After every settled
// turn the elements that speak, in window order, are exactly the model's,
// each with the model's name, role, value, state and enabled flag; the
// automation engine's audit finds nothing; every realised row speaks for
// the row it shows and only a shown row's id finds a cell; the shell knows
// which control has the focus, the one the model put it on; and the
// announcements are those made.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "orv/core/shell/core_state.hpp"
#include "orv/pieces/containers/show.hpp"
#include "orv/pieces/containers/stacks.hpp"
#include "orv/pieces/decorators/layout_decorators.hpp"
#include "orv/pieces/forms/forms.hpp"
#include "orv/pieces/inputs/slider.hpp"
#include "orv/pieces/inputs/text_field.hpp"
#include "orv/pieces/inputs/toggle.hpp"
#include "orv/pieces/leaves/button.hpp"
#include "orv/pieces/leaves/image.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/pieces/structure/list.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/ui/automation.hpp"
#include "orv/ui/test_control.hpp"
#include "piece_pipeline.hpp"
#include "semantics.hpp"

namespace orv_toolkit_winui::headless {
namespace {
// Named: the headless tests build as one unit.
namespace accessibility_model {

using orv_pieces::AnyPiece;
using orv_pieces::dress;
using orv_pieces::decorators::AccessibilitySpec;
using orv_pieces::leaves::ButtonPiece;
using orv_pieces::leaves::LabelPiece;
using orv_pieces::sources::FlagSource;
using orv_pieces::sources::TextSource;
using orv_reactive::Signal;
using orv_spec::AccessRole;
using orv_ui::Element;

// The words of each language; every name the screen speaks comes from here.
enum Word { kHeading, kSave, kRound, kStay, kNights, kTraveller, kExtra, kDetails, kPhoto, kRow, kWords };
constexpr std::array<std::array<const char*, kWords>, 3> kLanguages{{
    {"Your trip", "Save", "Round trip", "Stay", "nights", "Traveller", "Add a stop", "Details", "Beach at dusk",
     "Stop"},
    {"A sua viagem", "Guardar", "Ida e volta", "Estadia", "noites", "Viajante", "Juntar paragem", "Detalhes",
     "Praia ao anoitecer", "Paragem"},
    {"Votre voyage", "Enregistrer", "Aller-retour", "Séjour", "nuits", "Voyageur", "Ajouter une étape", "Détails",
     "Plage au crépuscule", "Étape"},
}};

struct Item {
  std::uint64_t key = 0;
  bool operator==(const Item&) const = default;
};
using StopList = orv_pieces::structure::List<Item, std::uint64_t>;

// What a speaking element says, as the model has it.
struct Spoken {
  std::string id, name;
  std::string role;  // the localized control type; "" for none
  int heading_level = 0;
  std::string status;
  std::optional<bool> toggled, enabled;
  std::optional<double> range;
  std::optional<bool> checked;  // as automation reads it back
  bool operator==(const Spoken&) const = default;
};
std::string describe(const Spoken& s) {
  const auto flag = [](std::optional<bool> f) { return f ? (*f ? "yes" : "no") : "-"; };
  return fmt::format("{{{} '{}' role '{}' level {} status '{}' toggled {} enabled {} range {} checked {}}}", s.id,
                     s.name, s.role, s.heading_level, s.status, flag(s.toggled), flag(s.enabled),
                     s.range ? fmt::format("{}", *s.range) : "-", flag(s.checked));
}

// Whether screen readers skip `at` and what is under it: it is collapsed or
// taken out of their view.
bool unheard(const Element& at) {
  return at.get_enum<orv_ui::Visibility>(orv_ui::Prop::visibility) != orv_ui::Visibility::visible ||
         at.get_bool(orv_ui::Prop::automation_raw_view);
}

// The elements under `at` that carry an automation id and are heard, in
// window order.
void speaking(const Element& at, std::vector<const Element*>& out) {
  if (unheard(at)) return;
  if (!at.get_string(orv_ui::Prop::name).empty()) out.push_back(&at);
  for (const auto& child : at.children()) speaking(*child, out);
}

Spoken spoken_by(const Element& e) {
  const orv_ui::AutomationPeer peer = orv_ui::automation_peer(e);
  return {peer.automation_id, peer.name,    peer.control_type, peer.heading_level,
          peer.item_status,   peer.toggled, peer.enabled,      peer.range_value};
}

// The text blocks under `at` that screen readers read out.
void spoken_texts(const Element& at, std::vector<std::string>& out) {
  if (unheard(at)) return;
  if (at.kind() == orv_ui::Kind::text_block)
    if (std::string name = orv_ui::automation_peer(at).name; !name.empty()) out.push_back(std::move(name));
  for (const auto& child : at.children()) spoken_texts(*child, out);
}

class AccessibilityModel {
 public:
  explicit AccessibilityModel(std::uint64_t seed) : random_(seed), seed_(seed) {}

  void run(int turns) {
    PiecePipeline pipeline;
    pipeline_ = &pipeline;
    orv_toolkit_xaml_sys::shim::announcements().clear();
    language_ = Signal<int>::create(0);
    on_ = Signal<bool>::create(false);
    level_ = Signal<double>::create(3);
    name_ = Signal<std::string>::create("Ana");
    save_enabled_ = Signal<bool>::create(true);
    inputs_enabled_ = Signal<bool>::create(true);
    extra_ = Signal<bool>::create(false);
    selected_ = Signal<bool>::create(false);
    for (int i = 0; i < 12; ++i) rows_.push_back(new_item());
    items_ = Signal<std::vector<Item>>::create(rows_);
    pipeline.build(screen());
    list_node_ = *orv_core::shell::with_tree([](orv_core::tree::NodeOps& t) { return t.find_by_element_id("stops"); });
    pipeline.run_turns(turns, [this] { step(); }, [this](const std::string& when) { check(when); });
  }

 private:
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  Item new_item() { return {next_key_++}; }
  TextSource word(Word w) const {
    return TextSource::computed([language = language_, w] { return std::string(kLanguages[language.get()][w]); });
  }
  std::string said(Word w) const { return kLanguages[language_.get_untracked()][w]; }
  FlagSource flag(Signal<bool> signal) const {
    return FlagSource::computed([signal] { return std::uint8_t(signal.get()); });
  }

  AnyPiece screen() {
    using orv_pieces::containers::children;
    AccessibilitySpec heading;
    heading.base.role = AccessRole::Heading;
    heading.base.role_detail = 2;

    orv_pieces::inputs::TogglePiece round{on_, flag(inputs_enabled_)};
    round.check_box = seed_ % 2 == 0;  // its control is another kind than a switch's
    orv_pieces::inputs::SliderPiece stay{level_, 0, 10, 1.0, flag(inputs_enabled_)};
    AccessibilitySpec stay_spoken;
    stay_spoken.label = word(kStay);
    stay_spoken.value = TextSource::computed([language = language_, level = level_] {
      return fmt::format("{} {}", level.get(), kLanguages[language.get()][kNights]);
    });
    orv_pieces::inputs::TextFieldPiece traveller(name_);
    traveller.enabled = flag(inputs_enabled_);

    ButtonPiece details = ButtonPiece::with_content(LabelPiece(word(kDetails)), [] {});
    details.title = word(kDetails);
    details.selected = flag(selected_);

    AccessibilitySpec photo;
    photo.base.role = AccessRole::Image;
    photo.label = word(kPhoto);
    AccessibilitySpec decoration;
    decoration.base.role = AccessRole::Image;

    StopList stops([items = items_] { return items.get(); }, [](const Item& item) { return item.key; },
                   [language = language_](const StopList::RowState& row) -> AnyPiece {
                     return orv_pieces::decorators::SizeDecorator{
                         dress(LabelPiece(TextSource::computed(
                                   [item = row.item] { return fmt::format("#{}", item.get().key); })))
                             .accessibility_label(TextSource::computed([item = row.item, language] {
                               return fmt::format("{} {}", kLanguages[language.get()][kRow], item.get().key);
                             }))
                             .reactive_id({[item = row.item] { return fmt::format("stop:{}", item.get().key); }, {}}),
                         {std::nullopt, 40.0}};
                   });
    stops.on_tap = [](const std::uint64_t&) {};

    orv_pieces::containers::StackPiece stack;
    stack.spacing = 4;
    // The inputs, which the application can also turn off as a whole.
    orv_pieces::containers::StackPiece inputs;
    inputs.spacing = 4;
    inputs.items = children(
        dress(std::move(round)).accessibility_label(word(kRound)).id("round"),
        dress(std::move(stay)).accessibility(std::move(stay_spoken)).id("stay"),
        orv_pieces::forms::FormRow{dress(std::move(traveller)).id("traveller"), word(kTraveller)},
        orv_pieces::containers::ShowPiece::when(
            [extra = extra_] { return extra.get(); },
            [this] { return AnyPiece(dress(ButtonPiece(word(kExtra))).id("extra")); }));
    stack.items = children(
        dress(LabelPiece(word(kHeading))).accessibility(std::move(heading)).id("heading"),
        dress(ButtonPiece(word(kSave)).enabled_when(flag(save_enabled_)).selected_when(flag(selected_))).id("save"),
        // Named apart from its title: a new title must not rename it.
        dress(ButtonPiece(word(kSave))).accessibility_label(word(kExtra)).id("named"),
        dress(std::move(inputs)).id("inputs"),
        dress(std::move(details)).id("details"),
        dress(orv_pieces::leaves::ImagePiece{1.0}).accessibility(std::move(photo)).size(24.0, 24.0).id("photo"),
        dress(orv_pieces::leaves::ImagePiece{1.0}).accessibility(std::move(decoration)).size(24.0, 24.0).id("deco"),
        dress(std::move(stops)).size(std::nullopt, 130.0).id("stops"));
    return stack;
  }

  // What the model says each speaking element says, in window order.
  std::vector<Spoken> expected() const {
    const bool inputs = inputs_enabled_.get_untracked() && !section_off_;
    std::vector<Spoken> out;
    out.push_back({"heading", said(kHeading), "", 2, "", {}, {}, {}});
    out.push_back({"save", said(kSave), "", 0, "", {}, save_enabled_.get_untracked(), {}, selected_.get_untracked()});
    out.push_back({"named", said(kExtra), "", 0, "", {}, true, {}, false});
    if (!section_hidden_) {
      out.push_back({"inputs", "", "", 0, "", {}, {}, {}});
      out.push_back({"round", said(kRound), "", 0, "", model_on_, inputs, {}, model_on_});
      out.push_back({"stay", said(kStay), "", 0, fmt::format("{} {}", level_.get_untracked(), said(kNights)),
                     {}, inputs, level_.get_untracked()});
      out.push_back({"traveller", said(kTraveller), "", 0, "", {}, inputs, {}});
      if (extra_.get_untracked()) out.push_back({"extra", said(kExtra), "", 0, "", {}, !section_off_, {}, false});
    }
    // Its native button is never selected; the selected state is declared
    // on the node for automation only.
    out.push_back({"details", said(kDetails), "button", 0, "", {}, true, {}, false});
    out.push_back({"photo", said(kPhoto), "image", 0, "", {}, {}, {}});
    out.push_back({"deco", "", "image", 0, "", {}, {}, {}});
    return out;
  }

  void step() {
    const std::uint64_t kind = random_() % 13;
    switch (kind) {
      case 0: {
        const int language = int(pick(kLanguages.size()));
        note(fmt::format("language {}", language));
        return language_.set(language);
      }
      case 1:
        note("application flips the switch");
        model_on_ = !model_on_;
        return on_.set(model_on_);
      case 2: {
        const double level = double(pick(11));
        note(fmt::format("stay {}", level));
        return level_.set(level);
      }
      case 3:
        note("save on/off");
        return save_enabled_.set(!save_enabled_.get_untracked());
      case 4:
        focus_.reset();  // a disabled control gives its focus away
        if (random_() % 2 == 0) {
          note("inputs on/off");
          return inputs_enabled_.set(!inputs_enabled_.get_untracked());
        }
        note("the inputs' section off/on");
        section_off_ = !section_off_;
        orv_core::shell::with_tree([&](orv_core::tree::NodeOps& t) {
          t.set_enabled(*t.find_by_element_id("inputs"), !section_off_);
        });
        return;
      case 5:
        note("extra shown/removed");
        if (focus_ == "extra") focus_.reset();  // the focus moves on
        return extra_.set(!extra_.get_untracked());
      case 6:
        note("details selected/not");
        return selected_.set(!selected_.get_untracked());
      case 7: return edit_rows();
      case 8: {
        const double notches = double(int(random_() % 9) - 4);
        note(fmt::format("wheel {}", notches));
        const Element* list = pipeline_->element(list_node_);
        const orv_ui::Point at = list->transform_to_window().apply({100, 40});
        orv_ui::test_control::inject_wheel(pipeline_->window(), at, notches * 120);
        return;
      }
      case 9: return user_taps();
      case 10: {
        const bool assertive = random_() % 3 == 0;
        const std::string text = fmt::format("{} {}", said(kSave), announced_count_++);
        note(fmt::format("announce '{}'{}", text, assertive ? " assertively" : ""));
        if (assertive) announced_.clear();
        announced_.push_back(text);
        orv_core::shell::with_tree([&](orv_core::tree::NodeOps& t) { t.announce(text, assertive); });
        return;
      }
      case 12:
        note("the inputs' section hidden/shown");
        section_hidden_ = !section_hidden_;
        if (section_hidden_) focus_.reset();  // a hidden control gives its focus away
        orv_core::shell::with_tree([&](orv_core::tree::NodeOps& t) {
          t.set_visible(*t.find_by_element_id("inputs"), !section_hidden_);
        });
        return;
      default: {
        // Several changes in one turn: none may lag behind the others.
        note("language, switch and stay together");
        orv_reactive::batch([&] {
          language_.set(int(pick(kLanguages.size())));
          model_on_ = !model_on_;
          on_.set(model_on_);
          level_.set(double(pick(11)));
        });
        return;
      }
    }
  }

  void edit_rows() {
    const auto at = [this](std::size_t i) { return rows_.begin() + std::ptrdiff_t(i); };
    switch (random_() % 4) {
      case 0:
        note("rows inserted");
        for (int n = 1 + int(random_() % 3); n > 0; --n) rows_.insert(at(pick(rows_.size() + 1)), new_item());
        break;
      case 1:
        note("rows removed");
        for (int n = 1 + int(random_() % 3); n > 0 && rows_.size() > 1; --n) rows_.erase(at(pick(rows_.size())));
        break;
      case 2:
        note("rows reversed");
        std::reverse(rows_.begin(), rows_.end());
        break;
      default:
        note("rows replaced");
        for (Item& item : rows_)
          if (random_() % 2 == 0) item = new_item();
        break;
    }
    items_.set(rows_);
  }

  // The user taps the switch (which flips it) or the field; an enabled
  // control takes the focus.
  void user_taps() {
    pipeline_->pass_time();
    if (section_hidden_ || random_() % 3 == 0) return tap_row();
    static constexpr const char* kTargets[] = {"round", "traveller", "extra"};
    const std::string target = kTargets[pick(extra_.get_untracked() ? 3 : 2)];
    const Element* element = find(target);
    ASSERT_NE(element, nullptr) << target;
    note("user taps " + target);
    if (!pipeline_->tap(*element)) return;
    if (section_off_ || (target != "extra" && !inputs_enabled_.get_untracked())) return;
    if (target == "round") model_on_ = !model_on_;
    focus_ = target;
  }

  // A row takes the focus; where exactly is the list's to say.
  void tap_row() {
    ElementHandle* list = pipeline_->handle(list_node_);
    const std::int32_t n = orv_winui_list_cells_visible(list, nullptr, 0);
    std::vector<OrvWinuiVisibleCell> cells(std::size_t(std::max(n, 0)));
    orv_winui_list_cells_visible(list, cells.data(), n);
    std::erase_if(cells, [](const OrvWinuiVisibleCell& c) { return c.visible == 0 || c.cell == nullptr; });
    if (cells.empty()) return;
    const OrvWinuiVisibleCell& cell = cells[pick(cells.size())];
    note(fmt::format("user taps row {}", cell.row));
    focus_.reset();
    pipeline_->tap(*shim::element_of(cell.cell));
  }

  const Element* find(std::string_view id) const {
    std::vector<const Element*> all;
    speaking(*pipeline_->window().content(), all);
    for (const Element* e : all)
      if (e->get_string(orv_ui::Prop::name) == id) return e;
    return nullptr;
  }

  void check(const std::string& when) {
    SCOPED_TRACE(fmt::format("{} after {}", when, done_));
    std::vector<const Element*> elements;
    speaking(*pipeline_->window().content(), elements);
    const std::vector<orv_core::tree::AccessibilityRecord> records =
        orv_core::shell::with_tree([](orv_core::tree::NodeOps& t) { return t.accessibility_snapshot(); });
    std::vector<std::string> seen, wanted;
    for (const Element* e : elements) {
      if (e->get_string(orv_ui::Prop::name) == "stops") break;  // its rows are checked below
      Spoken spoken = spoken_by(*e);
      for (const auto& record : records)
        if (record.element_id == spoken.id) spoken.checked = record.description.checked;
      seen.push_back(describe(spoken));
    }
    for (const Spoken& s : expected()) wanted.push_back(describe(s));
    EXPECT_EQ(seen, wanted);

    // The button with content speaks once, by its title: its content is
    // hidden from screen readers.
    if (const Element* details = find("details")) {
      std::vector<std::string> texts;
      spoken_texts(*details->parent(), texts);
      EXPECT_EQ(texts, std::vector<std::string>{}) << "the content of the button with content speaks";
    }
    EXPECT_EQ(on_.get_untracked(), model_on_) << "the switch's binding";
    audit(records);
    check_rows();
    EXPECT_EQ(spoken_announcements(), announced_);
    check_focus();
    if (focus_) {
      const Element* focused = pipeline_->window().focused();
      const Element* wanted = find(*focus_);
      EXPECT_TRUE(focused != nullptr && focused == wanted) << "the focus is on " << *focus_;
      const std::optional<std::uint64_t> node = orv_core::shell::core_state().focused_node;
      ASSERT_TRUE(node.has_value()) << "the shell knows of no focus";
      EXPECT_EQ(pipeline_->element(orv_core::tree::NodeId::from_word(*node)), wanted) << "the shell's focused node";
    }
  }

  // What the automation engine's audit checks: every described and shown
  // element carries its id natively, and speaks the label and value (and
  // the role) the framework declares for it.
  static void audit(const std::vector<orv_core::tree::AccessibilityRecord>& records) {
    for (const auto& record : records) {
      const orv_core::AccessibilityDescription& native = record.description;
      if (!native.described || native.visible == false) continue;
      SCOPED_TRACE(record.element_id);
      EXPECT_EQ(native.identifier, record.element_id);
      const auto role = std::uint8_t(record.props.role);
      if (role != 0 && native.role != 0) {
        EXPECT_EQ(native.role, role);
      }
      if (record.props.label) {
        EXPECT_EQ(native.name, record.props.label->view());
      }
      if (record.props.value) {
        EXPECT_EQ(native.value, record.props.value->view());
      }
    }
  }

  // Whatever control has the focus, the shell knows it: the node it names
  // is live and owns the focused control, and no focus is left on a
  // removed one.
  void check_focus() {
    const Element* focused = pipeline_->window().focused();
    const std::optional<std::uint64_t> node = orv_core::shell::core_state().focused_node;
    if (!node) {
      // A row keeps its focus to its list, which tells nobody.
      const Element* list = pipeline_->element(list_node_);
      const Element* at = focused;
      while (at != nullptr && at != list) at = at->parent();
      EXPECT_TRUE(focused == nullptr || at != nullptr) << "the shell lost the focus";
      return;
    }
    const orv_core::tree::NodeId id = orv_core::tree::NodeId::from_word(*node);
    const bool live = orv_core::shell::with_tree([&](orv_core::tree::NodeOps& t) { return t.contains(id); });
    EXPECT_TRUE(live) << "the shell's focused node is gone";
    if (live) {
      EXPECT_EQ(pipeline_->element(id), focused) << "the shell's focused node is not the focused control";
    }
  }

  void check_rows() {
    ElementHandle* list = pipeline_->handle(list_node_);
    ASSERT_NE(list, nullptr);
    const std::int32_t n = orv_winui_list_cells_visible(list, nullptr, 0);
    std::vector<OrvWinuiVisibleCell> cells(std::size_t(std::max(n, 0)));
    orv_winui_list_cells_visible(list, cells.data(), n);
    // Where each row's id should lead: the control of the cell showing it.
    std::map<std::uint64_t, const Element*> showing;
    int shown = 0;
    for (const OrvWinuiVisibleCell& cell : cells) {
      const Element* content = shim::element_of(cell.cell);
      if (content == nullptr || cell.row < 0 || std::size_t(cell.row) >= rows_.size()) continue;
      std::vector<const Element*> ids;
      speaking(*content, ids);
      if (ids.size() == 1) showing[rows_[std::size_t(cell.row)].key] = ids[0];
      if (cell.visible == 0) continue;
      ++shown;
      const Item& item = rows_[std::size_t(cell.row)];
      std::vector<std::string> texts;
      spoken_texts(*content, texts);
      EXPECT_EQ(texts, std::vector<std::string>{fmt::format("{} {}", said(kRow), item.key)})
          << "row " << cell.row;
      ASSERT_EQ(ids.size(), 1u) << "row " << cell.row;
      EXPECT_EQ(ids[0]->get_string(orv_ui::Prop::name), fmt::format("stop:{}", item.key)) << "row " << cell.row;
    }
    EXPECT_GT(shown, 0);
    // An id finds the row's cell while it is shown and nothing else: not a
    // cell that shows another row now, not a removed row.
    for (std::uint64_t key = 1; key < next_key_; ++key) {
      const auto node = orv_core::shell::with_tree(
          [&](orv_core::tree::NodeOps& t) { return t.find_by_element_id(fmt::format("stop:{}", key)); });
      if (!node) continue;
      const auto it = showing.find(key);
      EXPECT_TRUE(it != showing.end() && pipeline_->element(*node) == it->second)
          << "stop:" << key << " finds a cell that does not show it";
    }
  }

  std::vector<std::string> spoken_announcements() const {
    std::vector<std::string> out;
    for (const auto& a : orv_toolkit_xaml_sys::shim::announcements()) out.push_back(a.text);
    return out;
  }

  void note(const std::string& what) { done_ = what; }

  std::mt19937_64 random_;
  std::uint64_t seed_;
  PiecePipeline* pipeline_ = nullptr;
  orv_core::tree::NodeId list_node_;
  Signal<int> language_;
  Signal<bool> on_, save_enabled_, inputs_enabled_, extra_, selected_;
  Signal<double> level_;
  Signal<std::string> name_;
  Signal<std::vector<Item>> items_;
  std::vector<Item> rows_;
  std::uint64_t next_key_ = 1;
  bool model_on_ = false, section_off_ = false, section_hidden_ = false;
  std::optional<std::string> focus_;
  std::vector<std::string> announced_;
  int announced_count_ = 0;
  std::string done_ = "the build";
};

TEST(AccessibilityModel, WhatScreenReadersReadFollowsTheModel) {
  for_each_model_seed(60, [](std::uint64_t seed) { AccessibilityModel(seed).run(80); });
}

}  // namespace accessibility_model
}  // namespace
}  // namespace orv_toolkit_winui::headless
