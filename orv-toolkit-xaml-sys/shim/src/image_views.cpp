/*
 * Builds and updates image elements, where a canvas holds one child and a side table keeps an
 * ImageView saying what that child was made from. The creating functions make the content first
 * and hand it to image_view, which registers the view; the setters find the view again, build new
 * content and swap it in through image_view_apply. The stored bytes, key or description let a
 * later change of tint rebuild the content from its source. Web pictures arrive afterwards,
 * matched to their view by a fetch number. All of it relies on shared tables without locks, so it
 * must stay on the UI thread.
 */
#include "image_views.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <filesystem>

#include "containers.hpp"
#include "control_names.hpp"
#include "elements.hpp"
#include "island.hpp"
#include "image_registry.hpp"
#include "orv/ui/brush.hpp"
#include "orv/ui/color_matrix.hpp"
#include "picture_files.hpp"
#include "pixel_codecs.hpp"
#include "records.hpp"
#include "side_table.hpp"
#include "url_pictures.hpp"
#include "utilities.hpp"
#include "vector_icons.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

// Keyed by the canvas element, not by its handle; an element without an entry here is no image,
// and the setters ignore it.
SideTable<std::shared_ptr<ImageView>> image_views;

// Unknown values fall back to uniform, which shows the whole picture in proportion.
orv_ui::Stretch picture_stretch(int32_t stretch) {
  return stretch == 1 ? orv_ui::Stretch::uniform_to_fill : stretch == 2 ? orv_ui::Stretch::fill : orv_ui::Stretch::uniform;
}

Ref<Element> picture_element(int32_t stretch, orv_ui::BitmapRef picture) {
  Ref<Element> image = create_element(Kind::image);
  image->set(Prop::stretch, orv_ui::enum_value(picture_stretch(stretch)));
  if (picture) image->set(Prop::source, std::move(picture));
  return image;
}

// Picture content from a view's bytes (`decoded` when already at hand), or
// its key's registered picture.
Ref<Element> image_source_for(const ImageView& view, orv_ui::BitmapRef decoded = nullptr) {
  // The view's own bytes win: the registry is asked only when they are null, which is how a view
  // made from a key is told apart.
  const std::vector<uint8_t>* bytes = view.bytes.get();
  orv_ui::BitmapRef picture;
  if (!bytes) {
    auto& registry = orv_xaml_image_registry();
    auto found = registry.find(view.key);
    if (found != registry.end()) {
      bytes = &found->second.bytes;
      picture = found->second.rendered;
    }
  }
  // A rendered entry is finished here, before the byte checks below, because its bytes may still
  // be empty when nobody has asked for the encoded form.
  if (picture) {
    if (view.mode == 1) picture = tinted_bitmap(*picture, view.color);
    return picture_element(view.stretch, std::move(picture));
  }
  if (!bytes || bytes->empty()) return nullptr;
  // A tint works from the encoded bytes, so an already decoded picture serves only the untinted
  // case and saves a second decode there.
  if (view.mode == 1) picture = recolor_bitmap(*bytes, view.color);
  if (!picture) picture = decoded ? std::move(decoded) : decoded_picture(*bytes);
  if (!picture) return nullptr;
  return picture_element(view.stretch, std::move(picture));
}

void image_view_fit(Element& image, int32_t stretch, double width, double height) {
  // A NaN, infinite or negative size changes nothing, so the previous clip and placement stay in
  // force.
  if (!std::isfinite(width) || !std::isfinite(height) || width < 0 || height < 0) return;
  image.set(Prop::clip_geometry, rounded_rect_path(float(width), float(height), 0, 0));
  auto children = image.children();
  if (children.empty()) return;
  Element& child = *children[0];
  double tw = width, th = height;
  if (child.kind() == Kind::viewbox) {
    Element* drawing = child.child();
    double cw = drawing ? drawing->get_double(Prop::width) : 0, ch = drawing ? drawing->get_double(Prop::height) : 0;
    // Only a viewbox is scaled by hand. A 20 x 10 drawing in a 100 x 100 canvas gives u = 5 and v
    // = 10: fit takes 5 for 100 x 50, fill takes 10 for 200 x 100. Stretch 2, or a drawing without
    // a positive size, keeps the full canvas size.
    if (stretch != 2 && cw > 0 && ch > 0) {
      double u = width / cw, v = height / ch;
      double s = stretch == 1 ? std::max(u, v) : std::min(u, v);
      tw = cw * s;
      th = ch * s;
    }
    // The proportions are already settled in tw and th, so the viewbox just fills the box it is
    // given.
    child.set(Prop::stretch, orv_ui::enum_value(orv_ui::Stretch::fill));
  }
  child.set(Prop::width, tw);
  child.set(Prop::height, th);
  // Centres the child. In the fill example above the offset is (100 - 200) / 2 = -50, and the clip
  // set at the top cuts off what overhangs on both sides.
  child.set(Prop::canvas_left, (width - tw) * 0.5);
  child.set(Prop::canvas_top, (height - th) * 0.5);
}

ElementHandle* image_view_create(SharedBytes bytes, uint64_t key, int32_t stretch,
                                 orv_ui::BitmapRef decoded = nullptr) {
  // A throwaway view lets image_source_for run before the element exists; mode 0 means no tint.
  ImageView probe{stretch, 0, 0, false, {}, bytes, key};
  Ref<Element> content = image_source_for(probe, std::move(decoded));
  // An unknown key or undecodable bytes still give an element, with an empty picture in it. The
  // view keeps its key, so a later rebuild can find a picture registered in the meantime.
  if (!content) content = picture_element(stretch, nullptr);
  ElementHandle* handle = image_view(content, stretch, {}, 0, 0);
  ImageView& view = *image_views[handle->element.get()];
  view.bytes = std::move(bytes);
  view.key = key;
  return handle;
}

void image_view_load(ElementHandle* handle, SharedBytes bytes, uint64_t key, orv_ui::BitmapRef decoded = nullptr) {
  ImageView* view = image_view_of(element_of(handle));
  if (!view) return;
  // Works on a copy, so content that cannot be built leaves both the element and its view as they
  // were. The copy also carries the current mode and colour, which keeps a tint across a change of
  // picture.
  ImageView next = *view;
  next.bytes = bytes;
  next.key = key;
  Ref<Element> content = image_source_for(next, std::move(decoded));
  if (!content) return;
  image_view_apply(*handle->element, content);
  view->bytes = std::move(bytes);
  view->key = key;
  // rebuild looks at the description first; a leftover one would bring the old vector drawing back
  // at the next change of tint.
  view->description.clear();
}

SharedBytes copy_bytes(const uint8_t* data, int32_t length) {
  if (!data || length < 1) return nullptr;
  return std::make_shared<const std::vector<uint8_t>>(data, data + length);
}

// Shows the picture at `address` in `image` once fetched, if the element
// still shows the content it has now by then.
void show_when_fetched(Element& image, ImageView& view, const char* address) {
  static uint64_t last_fetch = 0;  // UI thread
  // Numbers start at 1, which leaves 0 free for no fetch. If fetch 1 is still running when a new
  // address starts fetch 2, the answer to 1 finds 2 in the view and is dropped. The number is
  // stored before the fetch starts, so even an immediate answer matches.
  view.fetch = ++last_fetch;
  fetch_picture(address, [key = ElementKey(&image), fetch = view.fetch](orv_ui::BitmapRef picture) {
    // A destroyed element has left the table; new content took the number.
    ImageView* waiting = image_view_of(key);
    if (!waiting || waiting->fetch != fetch) return;
    image_view_apply(const_cast<Element&>(*key), picture_element(waiting->stretch, std::move(picture)));
  });
}

// The images folder of the application: beside the executable.
std::filesystem::path application_images() {
  std::error_code error;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  // Without a readable link the folder is taken relative to the working directory.
  return error ? std::filesystem::path("images") : exe.parent_path() / "images";
}

// Rebuilds the content for the view's current tint.
void rebuild(ElementHandle* handle, ImageView& view, bool only_foreground) {
  Element& image = *handle->element;
  // The order of the three cases matters: vector content is redrawn from its description, an
  // application icon is retinted in place, and anything else is built again from bytes or key.
  // Where no new content can be made, the old one stays.
  if (!view.description.empty()) {
    if (Ref<Element> content = vector_icon_element(view.description.c_str(), view.stretch, view.color, view.mode))
      image_view_apply(image, content);
    return;
  }
  auto children = image.children();
  if (!children.empty() && children[0]->kind() == Kind::bitmap_icon) {
    Element& icon = *children[0];
    bool tinted = view.mode == 1 || view.mode == 3;
    // A pure change of colour leaves the monochrome switch alone; only a change of mode can alter
    // it.
    if (!only_foreground) icon.set(Prop::show_as_monochrome, view.mode != 0);
    if (tinted) icon.set(Prop::foreground, brush_from_argb(view.color));
    else icon.clear(Prop::foreground);
    return;
  }
  if (Ref<Element> content = image_source_for(view)) image_view_apply(image, content);
}

}  // namespace

void refit_image_view(Element& image, double width, double height) {
  if (ImageView* view = image_view_of(&image)) image_view_fit(image, view->stretch, width, height);
}

ImageView* image_view_of(const Element* element) {
  auto* view = element ? image_views.find(element) : nullptr;
  return view ? view->get() : nullptr;
}

ElementHandle* image_view(Ref<Element> content, int32_t stretch, std::string description, uint32_t color,
                          int32_t mode) {
  Ref<Element> canvas = create_element(Kind::canvas);
  if (content)
    if (auto added = canvas->append_child(content); !added) fail(added.error());
  auto view = std::make_shared<ImageView>();
  view->stretch = stretch;
  view->mode = mode;
  view->color = color;
  // Remembers that the view began with theme colours, since mode itself is overwritten when a tint
  // is switched on.
  view->theme_default = mode == 2 || mode == 3;
  view->description = std::move(description);
  // The stretch is captured by value, so this handler needs no lookup and works even before the
  // view is in the table.
  canvas->add_handler(orv_ui::Event::size_changed, [stretch](Element& e, orv_ui::EventArgs& a) {
    if (auto* size = std::get_if<orv_ui::SizeData>(&a.payload))
      image_view_fit(e, stretch, double(float(size->current.width)), double(float(size->current.height)));
  });
  image_views[canvas.get()] = std::move(view);
  return new_handle(std::move(canvas));
}

void image_view_apply(Element& image, Ref<Element> content) {
  ImageView* view = image_view_of(&image);
  if (!content || !view) return;
  // Disowns a fetch still under way. A caller that starts a new fetch must therefore do so after
  // this call, or its number would be wiped.
  view->fetch = 0;
  while (!image.children().empty()) (void)image.remove_child_at(0);
  if (auto added = image.append_child(content); !added) fail(added.error());
  image_view_fit(image, view->stretch, image.get_double(Prop::width), image.get_double(Prop::height));
}

SharedBytes read_file_bytes(const char* path) {
  if (!path || !*path) return nullptr;
  // Non-blocking, so opening a FIFO without a writer returns at once.
  int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return nullptr;
  struct stat st{};
  SharedBytes result;
  // The check is made on the open descriptor, not on the path, so it describes the very file that
  // is read below even if the path is replaced meanwhile.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= kMaxImageFileBytes) {
    auto bytes = std::make_shared<std::vector<uint8_t>>(std::size_t(st.st_size));
    std::size_t got = 0;
    while (got < bytes->size()) {
      ssize_t n = ::read(fd, bytes->data() + got, bytes->size() - got);
      // A signal can interrupt the read before any byte arrives; that is no failure, so the same
      // read is tried again.
      if (n < 0 && errno == EINTR) continue;
      // Zero is the end of the file and a negative count another error; either way the bytes read
      // so far are kept.
      if (n <= 0) break;
      got += std::size_t(n);
    }
    // A file that shrank while read gives what it still held.
    bytes->resize(got);
    if (got > 0) result = std::move(bytes);
  }
  ::close(fd);
  return result;
}

orv_ui::BitmapRef load_application_image(std::string_view name) {
  // A plain name only: no folders, no way out of the images folder.
  if (name.empty() || name.find_first_of("/\\") != std::string_view::npos || name == "." || name == "..") return nullptr;
  std::string path = (application_images() / std::string(name)).string();
  SharedBytes bytes = read_file_bytes(path.c_str());
  return bytes ? decoded_picture(*bytes) : nullptr;
}

orv_ui::BitmapRef tinted_bitmap(const orv_ui::Bitmap& pixels, uint32_t color) {
  return std::make_shared<const orv_ui::Bitmap>(
      orv_ui::apply_color_matrix(pixels, orv_ui::tint_matrix(orv_ui::Color::argb(color))));
}

orv_ui::BitmapRef recolor_bitmap(const std::vector<uint8_t>& bytes, uint32_t color) {
  // A limit of 0 x 0 asks for the natural size, so the tint is applied at full resolution.
  return tinted_bitmap(decode_image_pixels(bytes, 0, 0), color);
}

ElementHandle* image_new_cached(uint64_t key, int32_t stretch) { return image_view_create(nullptr, key, stretch); }

ElementHandle* image_new_data(const uint8_t* data, int32_t length, int32_t stretch) {
  return image_view_create(copy_bytes(data, length), 0, stretch);
}

ElementHandle* image_source_new(const char* source, int32_t stretch) {
  if (is_http_url(source)) {
    // Empty until the picture arrives, and for good when it does not.
    ElementHandle* handle = image_view(picture_element(stretch, nullptr), stretch, {}, 0, 0);
    show_when_fetched(*handle->element, *image_view_of(handle->element.get()), source);
    return handle;
  }
  // The reader may hand over a decoded picture along with the bytes; passing both on avoids
  // decoding again, while the bytes stay for later tints.
  PictureFile file = read_picture_file(source);
  return image_view_create(std::move(file.bytes), 0, stretch, std::move(file.picture));
}

ElementHandle* imageicon_new(const char* name, int32_t stretch, uint32_t color, int32_t mode) {
  if (!name || !*name || mode == 0) return nullptr;
  Ref<Element> icon = create_element(Kind::bitmap_icon);
  icon->set(Prop::uri_source, std::string("ms-appx:///images/") + name);
  // A file that cannot be loaded still gives an icon element, with its address set but no bitmap.
  if (orv_ui::BitmapRef bitmap = load_application_image(name)) icon->set(Prop::source, bitmap);
  icon->set(Prop::show_as_monochrome, true);
  // Mode 2 gets no brush of its own, so the given colour is merely remembered in the view; modes 1
  // and 3 use it at once.
  if (mode != 2) icon->set(Prop::foreground, brush_from_argb(color));
  return image_view(icon, stretch, {}, color, mode);
}

void image_view_set_cached(ElementHandle* image, uint64_t key) {
  // An unregistered key leaves the current picture in place, unlike image_new_cached, which makes
  // an empty element for it.
  if (orv_xaml_image_registry().contains(key)) image_view_load(image, nullptr, key);
}

void image_view_set_data(ElementHandle* image, const uint8_t* data, int32_t length) {
  if (SharedBytes bytes = copy_bytes(data, length)) image_view_load(image, std::move(bytes), 0);
}

void image_view_set_source(ElementHandle* image, const char* source) {
  if (!is_http_url(source)) {
    if (PictureFile file = read_picture_file(source); file.bytes)
      image_view_load(image, std::move(file.bytes), 0, std::move(file.picture));
    return;
  }
  ImageView* view = image_view_of(element_of(image));
  if (!view) return;
  // Blanks the element at once, so the old picture does not stand in for the new address. This
  // call zeroes the fetch number, so show_when_fetched has to come last.
  image_view_apply(*image->element, picture_element(view->stretch, nullptr));
  view->description.clear();
  view->bytes = nullptr;
  view->key = 0;
  show_when_fetched(*image->element, *view, source);
}

void image_view_set_recolor(ElementHandle* image, uint32_t color, int32_t enable) {
  ImageView* view = image_view_of(element_of(image));
  if (!view) return;
  view->color = color;
  // Switching the tint off returns to where the view started: one created in mode 2 or 3 goes to
  // 2, any other to 0.
  view->mode = enable ? 1 : view->theme_default ? 2 : 0;
  rebuild(image, *view, false);
}

void image_view_recolor(ElementHandle* image, uint32_t color) {
  ImageView* view = image_view_of(element_of(image));
  // Modes 0 and 2 show no tint, so the colour is not even stored for them.
  if (!view || (view->mode != 1 && view->mode != 3)) return;
  view->color = color;
  rebuild(image, *view, true);
}

}  // namespace orv_toolkit_xaml_sys::shim
