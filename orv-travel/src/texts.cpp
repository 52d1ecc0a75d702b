/*
 * Turns message ids into localized texts, and localized texts into sources that pieces can show,
 * so screens can name a message by id alone.
 */
#include "orv/travel/texts.hpp"

#include "orv/pieces/nav/nav_context.hpp"

namespace orv_travel {

orv_localization_ui::LocalizedText message(std::string_view id) {
  return orv_localization_ui::LocalizedText::create(id);
}

orv_pieces::sources::TextSource message_text(std::string_view id) { return text_source(message(id)); }

orv_pieces::sources::TextSource text_source(orv_localization_ui::LocalizedText text) {
  return orv_pieces::nav::localized_text_source(std::move(text));
}

}  // namespace orv_travel
