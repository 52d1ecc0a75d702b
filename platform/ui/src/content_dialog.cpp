#include "orv/ui/content_dialog.hpp"

#include <vector>

#include "orv/ui/brush.hpp"
#include "orv/ui/loop.hpp"
#include "orv/ui/own_flyout.hpp"
#include "orv/ui/window.hpp"
#include "z_order.hpp"

namespace orv_ui {
namespace {

constexpr DialogResult kResults[3] = {DialogResult::primary, DialogResult::secondary, DialogResult::none};
// Kept clear between the card and the window's top and bottom edges.
constexpr double kCardMargin = 12;

// The dialogs showing on this thread, so that one closing under another can
// pass on where the focus goes back to. A dialog held by a static goes after
// the thread's list at exit and finds it flagged gone.
struct ShowingDialogs : std::vector<std::weak_ptr<ContentDialog>> {
  ~ShowingDialogs() { gone = true; }
  static inline thread_local bool gone = false;
};
thread_local ShowingDialogs showing_dialogs;

}  // namespace

std::shared_ptr<ContentDialog> ContentDialog::make(ContentDialogOptions options) {
  std::shared_ptr<ContentDialog> dialog(new ContentDialog(std::move(options)));
  dialog->build();
  return dialog;
}

void ContentDialog::build() {
  overlay_ = Element::make(Kind::popup);
  Ref<Element> smoke = Element::make(Kind::grid);
  smoke->set(Prop::background, solid(Color{0, 0, 0, 0x4D}));
  card_ = Element::make(Kind::content_control);
  card_->set(Prop::horizontal_alignment, enum_value(HorizontalAlignment::center));
  card_->set(Prop::vertical_alignment, enum_value(VerticalAlignment::center));
  card_->set(Prop::min_width, 320.0);
  card_->set(Prop::max_width, 548.0);
  // A margin rather than a greatest height: the card is measured at its
  // content's height and only placed within the window, so a short content
  // keeps a short card while a tall one leaves its middle row to scroll.
  card_->set(Prop::margin, Thickness{0, kCardMargin, 0, kCardMargin});
  Ref<Element> frame = Element::make(Kind::border);
  frame->set(Prop::background, ThemeKey{"ContentDialogBackground"});
  frame->set(Prop::border_brush, ThemeKey{"ContentDialogBorderBrush"});
  frame->set(Prop::border_thickness, Thickness::uniform(1));
  frame->set(Prop::corner_radius, CornerRadius::uniform(8));
  frame->set(Prop::padding, Thickness::uniform(24));
  // Title, content and buttons in three rows. The content scrolls in the
  // middle one, so a content taller than the window leaves the title and
  // the buttons in view: the card is never taller than the window.
  Ref<Element> column = Element::make(Kind::grid);
  column->set_row_definitions({GridLength::autosize(), GridLength::star(), GridLength::autosize()});
  const bool titled = !options_.title.empty();
  if (titled) {
    Ref<Element> title = Element::make(Kind::text_block);
    title->set(Prop::text, options_.title);
    title->set(Prop::font_size, 20.0);
    title->set(Prop::font_weight, std::int64_t{600});
    title->set(Prop::text_wrapping, enum_value(TextWrapping::wrap));
    (void)column->append_child(title);
  }
  if (options_.content) {
    Ref<Element> scroll = Element::make(Kind::scroll_viewer);
    scroll->set(Prop::grid_row, std::int64_t{1});
    if (titled) scroll->set(Prop::margin, Thickness{0, 12, 0, 0});
    (void)scroll->set_child(options_.content);
    (void)column->append_child(scroll);
  }
  Ref<Element> row = Element::make(Kind::stack_panel);
  row->set(Prop::orientation, enum_value(Orientation::horizontal));
  row->set(Prop::horizontal_alignment, enum_value(HorizontalAlignment::right));
  row->set(Prop::spacing, 8.0);
  row->set(Prop::grid_row, std::int64_t{2});
  if (titled || options_.content) row->set(Prop::margin, Thickness{0, 12, 0, 0});
  const std::string* texts[3] = {&options_.primary_text, &options_.secondary_text, &options_.close_text};
  for (int i = 0; i < 3; ++i) {
    if (texts[i]->empty()) continue;
    buttons_[i] = Element::make(Kind::button);
    buttons_[i]->set(Prop::min_width, 96.0);
    Ref<Element> label = Element::make(Kind::text_block);
    label->set(Prop::text, *texts[i]);
    (void)buttons_[i]->set_child(label);
    std::weak_ptr<ContentDialog> self = weak_from_this();
    DialogResult result = kResults[i];
    buttons_[i]->add_handler(Event::click, [self, result](Element&, EventArgs&) {
      if (auto d = self.lock()) d->finish(result);
    });
    (void)row->append_child(buttons_[i]);
  }
  (void)column->append_child(row);
  // Tab cycles among the buttons; a dialog without any holds the focus itself.
  card_->set(Prop::is_tab_stop, !buttons_[0] && !buttons_[1] && !buttons_[2]);
  (void)frame->set_child(column);
  (void)card_->set_child(frame);
  (void)smoke->append_child(card_);
  (void)overlay_->set_child(smoke);
  std::weak_ptr<ContentDialog> self = weak_from_this();
  // A list or calendar open inside takes the first Escape.
  overlay_->add_handler(Event::key_down, [self](Element&, EventArgs& args) {
    if (args.key().key != kKeyEscape) return;
    if (args.original_source && shows_own_flyout(*args.original_source)) return;
    args.handled = true;
    if (auto d = self.lock()) d->finish(DialogResult::none);
  });
}

bool ContentDialog::show(Element& host, std::function<void(DialogResult)> done) {
  Window* window = host.window();
  if (showing_ || done_ || !window || !host.has(kPanel)) return false;
  cover(*window);
  if (!host.append_child(overlay_)) return false;
  done_ = std::move(done);
  showing_ = true;
  // The host follows its window's size: so does the shade, or a grown
  // window would take clicks around it.
  host_ = Weak<Element>(&host);
  std::weak_ptr<ContentDialog> self = weak_from_this();
  host_resized_ = host.add_handler(Event::size_changed, [self](Element& e, EventArgs&) {
    auto d = self.lock();
    if (d && e.window()) d->cover(*e.window());
  });
  overlay_->set(Prop::is_open, true);
  window->update_layout();
  return_focus_ = Weak<Element>(window->focused());
  std::erase_if(showing_dialogs, [](const std::weak_ptr<ContentDialog>& d) { return d.expired(); });
  showing_dialogs.push_back(weak_from_this());
  bool focused = false;
  for (const Ref<Element>& b : buttons_)
    if (b && (focused = window->focus(*b, FocusState::programmatic))) break;
  if (!focused) window->focus(*card_, FocusState::programmatic);
  return true;
}

void ContentDialog::cover(const Window& window) {
  Element* smoke = overlay_->child();
  smoke->set(Prop::width, window.client_size().width);
  smoke->set(Prop::height, window.client_size().height);
}

void ContentDialog::hide() { finish(DialogResult::none); }

Element* ContentDialog::button(DialogResult result) const {
  for (int i = 0; i < 3; ++i)
    if (kResults[i] == result) return buttons_[i].get();
  return nullptr;
}

ContentDialog::~ContentDialog() {
  // Let go of while it shows, it closes unanswered: left behind, its shade
  // would hold the window under buttons that answer nobody.
  if (showing_) close();
}

void ContentDialog::finish(DialogResult result) {
  if (!showing_) return;
  auto done = std::move(done_);
  Window* window = close();
  if (!done) return;
  // The answer comes on a later turn, after the click that gave it; at once
  // when the window is gone.
  if (window) window->loop().post([done = std::move(done), result]() mutable { done(result); });
  else done(result);
}

Window* ContentDialog::close() {
  showing_ = false;
  done_ = nullptr;
  const Window* before = overlay_->window();
  const bool held = before && within(before->focused(), overlay_.get());
  const FocusState state = before ? before->focus_state() : FocusState::unfocused;
  // Held: the page stays in the window unless a handler closes that.
  const Ref<Element> host = host_.lock();
  overlay_->set(Prop::is_open, false);
  if (host) host->remove_handler(host_resized_);
  host_ = Weak<Element>();
  // Closed handlers, and those of lists inside that close as it leaves, may
  // close the window: it is looked up again past them.
  if (Element* parent = overlay_->parent()) parent->remove_child(*overlay_);
  Window* window = host ? host->window() : nullptr;
  // The control focused when the dialog opened has it back, as the user left
  // it, unless a modal layer shown meanwhile lies over it: the focus then
  // goes into the layer, as it does when the focused button leaves.
  if (Ref<Element> back = return_focus_.lock(); window && back) window->give_focus_back(*back, state, *overlay_, held);
  // Closed under a dialog opened from it, it hands that one its own way
  // back: the focus would otherwise return to a button that is gone.
  if (!ShowingDialogs::gone)
    std::erase_if(showing_dialogs, [this](const std::weak_ptr<ContentDialog>& d) {
      const std::shared_ptr<ContentDialog> other = d.lock();
      if (other && other.get() != this && within(other->return_focus_.lock().get(), overlay_.get()))
        other->return_focus_ = return_focus_;
      return !other || other.get() == this;
    });
  return_focus_ = Weak<Element>();
  // A focus handler may have closed the window too.
  return host ? host->window() : nullptr;
}

bool under_dialog(const Element& e) {
  const Window* window = e.window();
  if (!window || ShowingDialogs::gone) return false;
  for (auto d = showing_dialogs.rbegin(); d != showing_dialogs.rend(); ++d)
    if (const std::shared_ptr<ContentDialog> dialog = d->lock();
        dialog && dialog->is_showing() && dialog->overlay()->window() == window)
      return !within(&e, dialog->overlay());
  return false;
}

}  // namespace orv_ui
