// A navigation piece shown as document tabs, one tab per open document,
// built as the application builds one, through the tree and this backend
// onto the real shim's tab strip, kept in step with a plain model: the user
// picks tabs (by pointer and keyboard), closes and drags them and asks for
// a new one with the strip's add button; the application opens, closes,
// reorders and renames documents, refuses some closes and selects a
// document itself, now and then in the same turn as a tap. After every
// settled turn the strip holds the model's tabs under their titles with the
// current one selected and its add button shown under the application's
// label, the page on screen is that tab's, each new choice of the user's
// was heard once, and every tab action reached the application once,
// naming the tab it was made on.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "doc_tabs.hpp"
#include "elements.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/nav/nav_piece.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/ui/input.hpp"
#include "orv/ui/tab_view.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {

struct Doc {
  int id = 0;
  bool operator==(const Doc&) const = default;
};

}  // namespace orv_toolkit_winui::headless

template <>
struct orv_pieces::nav::NavRouteTraits<orv_toolkit_winui::headless::Doc> {
  static std::string path(const orv_toolkit_winui::headless::Doc& d) { return fmt::format("doc-{}", d.id); }
  static std::optional<orv_toolkit_winui::headless::Doc> parse(std::string_view text) {
    if (text.size() < 5 || !text.starts_with("doc-")) return std::nullopt;
    int id = 0;
    for (const char c : text.substr(4)) {
      if (c < '0' || c > '9') return std::nullopt;
      id = id * 10 + (c - '0');
    }
    return orv_toolkit_winui::headless::Doc{id};
  }
};

namespace orv_toolkit_winui::headless {
namespace {

using orv_pieces::nav::NavPiece;
using orv_reactive::Signal;
using Traits = orv_pieces::nav::NavRouteTraits<Doc>;

struct Shown {
  std::string tabs;  // the tabs' titles, joined by '|'
  std::string keys;  // the tabs' keys, joined by '|'
  std::optional<std::size_t> selected;
  std::string page;     // the texts of the pages on screen, joined by '+'
  int picks = 0;        // the selections the application heard of
  std::string actions;  // the tab actions the application heard
  std::string add;      // the add button's name and tooltip, when it shows
  friend bool operator==(const Shown&, const Shown&) = default;
};

void PrintTo(const Shown& s, std::ostream* out) {
  *out << fmt::format("{{tabs '{}', keys '{}', selected {}, page '{}', {} picks, actions '{}', add '{}'}}", s.tabs,
                      s.keys, s.selected ? std::to_string(*s.selected) : "none", s.page, s.picks, s.actions, s.add);
}

class DocTabsModel {
 public:
  explicit DocTabsModel(std::uint64_t seed) : random_(seed), seed_(seed) {}

  void run(int turns) {
    PiecePipeline pipeline;
    pipeline_ = &pipeline;
    docs_now_ = {1, 2, 3};
    next_id_ = 4;
    docs_ = Signal<std::vector<int>>::create(docs_now_);
    names_ = Signal<std::map<int, int>>::create({});
    path_ = Signal<std::vector<Doc>>::create({Doc{1}});
    auto piece = NavPiece<Doc>(orv_pieces::sources::TextSource(std::string_view("Documents")), path_)
                     .screen([](const Doc& d) -> orv_pieces::AnyPiece {
                       return orv_pieces::leaves::LabelPiece(
                           orv_pieces::sources::TextSource(std::string_view("page " + Traits::path(d))));
                     })
                     .root_route([](const std::vector<Doc>& routes) {
                       return routes.empty() ? std::nullopt : std::optional(routes.front());
                     })
                     .style(orv_pieces::nav::NavStyle::Tabs)
                     .document_tabs(orv_core::tree::NavDocumentTabs{std::string(kAddLabel), "", 1})
                     .handler([this](const orv_core::tree::NativeEvent& event) { heard(event); })
                     .on_select([this] { ++picks_; });
    piece = std::move(piece).group([docs = docs_, names = names_] {
      std::vector<std::pair<Doc, orv_pieces::nav::NavDestination>> out;
      for (const int id : docs.get()) {
        orv_pieces::nav::NavDestination d;
        d.title = orv_pieces::sources::TextSource::computed([names, id] { return title_of(id, names.get()); });
        out.emplace_back(Doc{id}, std::move(d));
      }
      return out;
    });
    node_ = pipeline.build(std::move(piece));
    current_ = docs_now_.front();
    pipeline.run_turns(
        turns, [this] { step(); }, [this](const std::string& when) { check(when); });
  }

 private:
  static std::string title_of(int id, const std::map<int, int>& names) {
    const auto it = names.find(id);
    return it == names.end() ? fmt::format("Doc {}", id) : fmt::format("Doc {} v{}", id, it->second);
  }
  static std::string key_of(int id) { return fmt::format("doc-{}", id); }
  static constexpr std::string_view kAddLabel = "New document";
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }

  orv_ui::TabView& strip() const { return *orv_toolkit_xaml_sys::shim::tab_strip_of(pipeline_->handle(node_)); }
  const orv_ui::Element& pages() const { return *pipeline_->element(node_)->children()[1]; }

  // What the application does with the tab actions it hears.
  void heard(const orv_core::tree::NativeEvent& event) {
    if (event.kind != orv_core::tree::event_kind::custom) return;
    const auto* custom = event.payload_as<orv_core::tree::CustomEvent>();
    if (!custom) return;
    heard_ += fmt::format("{}:{}:{};", custom->name, custom->value, custom->number);
    if (custom->name == "orv:tab-close") {
      if (refuse_close_) return;
      const std::optional<int> id = id_of(custom->value);
      if (id) close_doc(*id);
    } else if (custom->name == "orv:tab-new") {
      std::vector<int> docs = docs_now_;
      docs.push_back(next_id_++);
      set_docs(std::move(docs));
    } else if (custom->name == "orv:tab-move") {
      const std::optional<int> id = id_of(custom->value);
      if (!id) return;
      std::vector<int> docs = docs_now_;
      std::erase(docs, *id);
      docs.insert(docs.begin() + std::ptrdiff_t(std::min<std::size_t>(std::size_t(custom->number), docs.size())), *id);
      set_docs(std::move(docs));
    }
  }

  std::optional<int> id_of(const std::string& key) const {
    const std::optional<Doc> doc = Traits::parse(key);
    if (!doc || std::ranges::find(docs_now_, doc->id) == docs_now_.end()) return std::nullopt;
    return doc->id;
  }

  void set_docs(std::vector<int> docs) {
    docs_now_ = std::move(docs);
    orv_reactive::batch([&] { docs_.set(docs_now_); });
    follow();
  }
  void close_doc(int id) {
    std::vector<int> docs = docs_now_;
    std::erase(docs, id);
    set_docs(std::move(docs));
  }
  // A current document that closed gives way to the first one open; once
  // none is open, none is current until one is chosen.
  void follow() {
    if (current_ && std::ranges::find(docs_now_, *current_) == docs_now_.end())
      current_ = docs_now_.empty() ? std::nullopt : std::optional(docs_now_.front());
  }

  // The tab the user acts on, when there is one on screen.
  std::optional<std::size_t> some_tab() {
    if (strip().tabs().empty()) return std::nullopt;
    return pick(strip().tabs().size());
  }

  void expect_actions(std::string actions) { expected_actions_ += actions; }

  // The user chose the tab at `at`: a new choice is heard once.
  void picked(std::size_t at) {
    if (current_ == docs_now_[at]) return;
    current_ = docs_now_[at];
    ++expected_picks_;
  }

  void step() {
    const std::uint64_t action = random_() % 12;
    log_ += fmt::format("{} ", action);
    switch (action) {
      case 0:
      case 1: {  // the user picks a tab
        const std::optional<std::size_t> at = some_tab();
        if (!at) return;
        pipeline_->pass_time();
        const orv_ui::Element& row = *strip().tabs()[*at].element;
        if (!pipeline_->tap(*row.child()->children()[0])) return;
        return picked(*at);
      }
      case 2: {  // the user closes a tab; the application may refuse
        const std::optional<std::size_t> at = some_tab();
        if (!at) return;
        refuse_close_ = random_() % 4 == 0;
        const int id = docs_now_[*at];
        pipeline_->pass_time();
        const orv_ui::Element& close = *strip().tabs()[*at].element->child()->children()[1];
        if (!pipeline_->tap(close)) return;
        expect_actions(fmt::format("orv:tab-close:{}:0;", key_of(id)));
        return;
      }
      case 3: {  // the user drags a tab elsewhere
        const std::optional<std::size_t> from = some_tab();
        if (!from) return;
        const std::size_t to = pick(strip().tabs().size());
        const int id = docs_now_[*from];
        strip().begin_drag(*from);
        strip().complete_drag(to);
        expect_actions(fmt::format("orv:tab-move:{}:{};", key_of(id), to));
        return;
      }
      case 10: {  // the keyboard: a tab focused, the next one (Down, or Right as the strip reads), Enter
        const std::optional<std::size_t> at = some_tab();
        if (!at) return;
        const std::uint32_t onward = random_() % 2 ? orv_ui::kKeyDown : orv_ui::kKeyRight;
        orv_ui::Element& row = *strip().tabs()[*at].element;
        pipeline_->pass_time();
        if (!pipeline_->window().focus(row)) return;
        const std::size_t to = std::min(*at + 1, strip().tabs().size() - 1);
        for (const std::uint32_t key : {onward, orv_ui::kKeyEnter}) pipeline_->key(key);
        return picked(to);
      }
      case 11: {  // the keyboard: the add button focused, Enter
        pipeline_->pass_time();
        // The strip's add button always shows, so the window can focus it.
        expect_actions("orv:tab-new::0;");
        if (!pipeline_->window().focus(strip().add_button())) return;
        pipeline_->key(orv_ui::kKeyEnter);
        return;
      }
      case 4:
      case 5: {  // the application opens a document
        std::vector<int> docs = docs_now_;
        docs.insert(docs.begin() + std::ptrdiff_t(pick(docs.size() + 1)), next_id_++);
        return set_docs(std::move(docs));
      }
      case 6: {  // the application closes one
        if (docs_now_.empty()) return;
        return close_doc(docs_now_[pick(docs_now_.size())]);
      }
      case 7: {  // the application reorders them
        std::vector<int> docs = docs_now_;
        std::shuffle(docs.begin(), docs.end(), random_);
        return set_docs(std::move(docs));
      }
      case 8: {  // the application renames one
        if (docs_now_.empty()) return;
        const int id = docs_now_[pick(docs_now_.size())];
        ++renames_[id];
        orv_reactive::batch([&] { names_.set(renames_); });
        return;
      }
      default: {  // the application selects a document itself
        if (docs_now_.empty()) return;
        // Now and then in the same turn as a tap, whose choice the window
        // makes once the turn's work is done, after the application's.
        std::optional<std::size_t> tapped;
        if (random_() % 3 == 0)
          if (const std::optional<std::size_t> at = some_tab()) {
            pipeline_->pass_time();
            if (pipeline_->tap(*strip().tabs()[*at].element->child()->children()[0])) tapped = at;
          }
        const int id = docs_now_[pick(docs_now_.size())];
        std::vector<Doc> path{Doc{id}};
        orv_reactive::batch([&] { path_.set(path); });
        current_ = id;
        if (tapped) picked(*tapped);
        return;
      }
    }
  }

  Shown expected() const {
    Shown s;
    for (const int id : docs_now_) {
      s.tabs += (s.tabs.empty() ? "" : "|") + title_of(id, renames_);
      s.keys += (s.keys.empty() ? "" : "|") + key_of(id);
    }
    if (current_) {
      const auto it = std::ranges::find(docs_now_, *current_);
      s.selected = std::size_t(it - docs_now_.begin());
      s.page = "page " + key_of(*current_);
    }
    s.actions = expected_actions_;
    s.picks = expected_picks_;
    s.add = fmt::format("{}/{}", kAddLabel, kAddLabel);
    return s;
  }

  Shown shown() const {
    Shown s;
    for (const orv_ui::TabView::Tab& tab : strip().tabs()) {
      s.tabs += (s.tabs.empty() ? "" : "|") + tab.element->child()->children()[0]->get_string(orv_ui::Prop::text);
      s.keys += (s.keys.empty() ? "" : "|") + tab.tag.value_or("?");
    }
    if (const std::int64_t at = strip().selected_index(); at >= 0) s.selected = std::size_t(at);
    for (const auto& page : pages().children()) {
      const std::string texts = texts_under(*page);
      if (page->get_enum<orv_ui::Visibility>(orv_ui::Prop::visibility) == orv_ui::Visibility::visible &&
          texts.starts_with("page "))
        s.page += (s.page.empty() ? "" : "+") + texts;
    }
    s.actions = heard_;
    s.picks = picks_;
    const orv_ui::Element& add = strip().add_button();
    if (add.is_shown_in_tree()) {
      const char* tooltip = orv_toolkit_xaml_sys::shim::tooltip_of(&add);
      s.add = fmt::format("{}/{}", add.get_string(orv_ui::Prop::automation_name), tooltip ? tooltip : "");
    }
    return s;
  }

  void check(const std::string& when) {
    SCOPED_TRACE(fmt::format("seed {}, {}, actions {}", seed_, when, log_));
    ASSERT_NE(pipeline_->element(node_), nullptr);
    EXPECT_EQ(shown(), expected());
  }

  std::mt19937_64 random_;
  std::uint64_t seed_;
  PiecePipeline* pipeline_ = nullptr;
  orv_core::tree::NodeId node_;
  Signal<std::vector<int>> docs_;
  Signal<std::map<int, int>> names_;
  Signal<std::vector<Doc>> path_;
  std::vector<int> docs_now_;
  std::map<int, int> renames_;
  std::optional<int> current_;
  int next_id_ = 0;
  int picks_ = 0, expected_picks_ = 0;
  bool refuse_close_ = false;
  std::string heard_, expected_actions_, log_;
};

TEST(DocTabsModel, TheStripShowsTheModelsTabsAndPageAfterEachChange) {
  for_each_model_seed(30, [](std::uint64_t seed) { DocTabsModel(seed).run(100); });
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
