// System appearance, capabilities, host services and image operations:
// forwarded to the backend unchanged.

#include <cmath>

#include "orv/core/tree/tree.hpp"

namespace orv_core::tree {

bool Tree::is_dark_mode() { return backend_->is_dark_mode(); }
orv_geometry::Rgba Tree::system_color(std::uint8_t role) { return backend_->system_color(role); }
bool Tree::reduce_motion() { return backend_->reduce_motion(); }
void Tree::set_color_scheme(std::uint8_t scheme) { backend_->set_color_scheme(scheme); }
void Tree::set_app_badge(const AppBadge& badge) { backend_->set_app_badge(badge); }
void Tree::set_app_progress(AppProgressKind kind, double value) { backend_->set_app_progress(kind, value); }
void Tree::set_status_item(StatusItems items) { backend_->set_status_items(items); }
void Tree::set_keep_running(bool keep) {
  // Once true, this stays true: a call with true and then one with false leaves it set, although
  // the backend is told false.
  backend_keeps_running_ = backend_keeps_running_ || keep;
  backend_->set_keep_running(keep);
}
// The launcher shortcuts become the backend's jump list.
void Tree::set_dynamic_shortcuts(LauncherShortcutItems items) { backend_->set_jump_list(items); }
// This backend has no launcher menu.
void Tree::set_launcher_menu(MenuItems) {}
std::vector<Monitor> Tree::monitors() { return backend_->monitors(); }
Support Tree::capability(Cap cap) { return backend_->capability(cap); }
// Gives the same answer as capability(Cap::Snapshot).
Support Tree::snapshot_support() { return backend_->capability(Cap::Snapshot); }
// The style plays no part: one scale from the backend applies to all text.
double Tree::text_scale(const TextStyle&) {
  double scale = backend_->text_scale();
  // Callers get a finite factor above zero: 1.25 passes through, while 0, a negative value, NaN or
  // infinity becomes 1.0.
  return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}
std::uint8_t Tree::primary_pointer() { return backend_->primary_pointer(); }

bool Tree::lifecycle_supported(std::uint8_t phase) const {
  // A fixed answer that does not ask the backend. Any phase other than these three counts as
  // supported, including numbers that name no phase.
  return phase != 4 && phase != 5 && phase != 6;
}

std::vector<std::string> Tree::font_families() { return backend_->font_families(); }

std::optional<orv_spec::TextMetrics> Tree::measure_text(std::string_view text, double width,
                                                        const TextStyle& style) {
  return backend_->measure_text(text, width, style);
}

bool Tree::is_idle() { return backend_->is_idle(); }

void Tree::present(std::uint64_t presentation_id, PresentationRequest request) {
  backend_->present(presentation_id, request);
}
void Tree::dismiss_presented(PresentationHandle handle) { backend_->dismiss_presented(handle); }
void Tree::open_url(std::string_view url) { backend_->open_url(url); }

void Tree::share(ShareItems items, std::optional<NodeId> root) {
  // Without a root the backend gets no anchor and has to place the share interface by itself.
  std::optional<NativeHandle> anchor = root ? window_view(*root) : std::nullopt;
  backend_->share(items, anchor);
}

void Tree::with_native_none(std::move_only_function<void(std::optional<NativeHandle>)> callback) {
  // Runs the callback once, before returning, and with no handle, so the caller must handle the
  // empty case and must not hold anything the callback needs to take.
  callback(std::nullopt);
}

void Tree::image_decode(std::uint64_t request_id, std::uint64_t image_key,
                        std::vector<std::uint8_t> bytes) {
  // Nothing is returned here, so the request id goes along to identify the request. The bytes are
  // moved on rather than copied, as they can be large.
  backend_->image_decode(request_id, image_key, std::move(bytes));
}
std::optional<ImageInfo> Tree::registry_lookup(std::uint64_t image_key) {
  // An empty result is the backend's own answer for the key and is passed on as it is.
  return backend_->image_record(image_key);
}
void Tree::export_image(std::uint64_t request_id, std::uint64_t image_key, ExportOptions options) {
  backend_->export_image(request_id, image_key, options);
}
std::vector<std::uint8_t> Tree::export_formats() { return backend_->export_formats(); }
void Tree::release_image(std::uint64_t image_key) { backend_->release_image(image_key); }
void Tree::render_drawing(std::uint64_t request_id, std::uint64_t image_key,
                          std::vector<orv_spec::DrawItem> items, double width, double height,
                          double scale) {
  // As for decoding, the call returns no result, and the list of items is moved on to the backend.
  backend_->render_drawing(request_id, image_key, std::move(items), width, height, scale);
}

}  // namespace orv_core::tree
