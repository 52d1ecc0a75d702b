#pragma once
// The application's texts: every visible text is a message of its
// catalogues, looked up again on every read so it follows the locale.

#include <string_view>

#include "orv/localization_ui/localized_text.hpp"
#include "orv/pieces/sources/source.hpp"

namespace orv_travel {

// The message `id` with no arguments (add them with arg_text/arg_number).
orv_localization_ui::LocalizedText message(std::string_view id);
// A text source over the message: a tracked read resolves it afresh.
orv_pieces::sources::TextSource message_text(std::string_view id);
orv_pieces::sources::TextSource text_source(orv_localization_ui::LocalizedText text);

}  // namespace orv_travel
