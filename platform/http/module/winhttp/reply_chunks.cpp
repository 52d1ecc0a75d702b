#include "reply_chunks.hpp"

#include <algorithm>

namespace orv_winhttp_module {

namespace {

// The longest size line taken, extension included: no extension needs more,
// and one without end would hold the reply with nothing to show for it.
constexpr std::size_t kMaxSizeLine = 4096;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool ReplyChunks::feed(std::string_view bytes, std::string& payload) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (state_ == State::Done) {
      excess_ = true;
      return true;
    }
    if (state_ <= State::SizeLf && ++line_ > kMaxSizeLine) return false;
    switch (state_) {
      case State::Size:
        if (const int digit = hex_digit(c); digit >= 0) {
          // 16 digits hold any 64-bit length; more would overflow.
          if (++digits_ > 16) return false;
          remaining_ = remaining_ * 16 + static_cast<unsigned>(digit);
          break;
        }
        if (digits_ == 0) return false;
        state_ = State::AfterSize;
        [[fallthrough]];
      case State::AfterSize:
        // Blanks may pad the size; only an extension or the line end may follow.
        if (c == ';') state_ = State::Extension;
        else if (c == '\r') state_ = State::SizeLf;
        else if (c == '\n') end_size_line();
        else if (c != ' ' && c != '\t') return false;
        break;
      case State::Extension:
        if (c == '\r') state_ = State::SizeLf;
        else if (c == '\n') end_size_line();
        break;
      case State::SizeLf:
        if (c != '\n') return false;
        end_size_line();
        break;
      case State::Data: {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, bytes.size() - i));
        payload.append(bytes.substr(i, n));
        remaining_ -= n;
        i += n - 1;
        if (remaining_ == 0) state_ = State::DataEnd;
        break;
      }
      case State::DataEnd:
        // Only the line end may follow the data: anything else overruns the chunk's size.
        if (c == '\r') state_ = State::DataLf;
        else if (c == '\n') begin_size_line();
        else return false;
        break;
      case State::DataLf:
        if (c != '\n') return false;
        begin_size_line();
        break;
      case State::Trailer:
        if (++trailer_ > max_trailer_) return false;
        if (c == '\r') state_ = State::TrailerLf;
        else if (c == '\n') {
          if (!end_field_line()) return false;
        } else {
          field_colon_ = field_colon_ || (c == ':' && field_ > 0);
          ++field_;
        }
        break;
      case State::TrailerLf:
        if (c != '\n' || !end_field_line()) return false;
        break;
      case State::Done:
        break;
    }
  }
  return true;
}

void ReplyChunks::begin_size_line() {
  state_ = State::Size;
  digits_ = 0;
  line_ = 0;
}

void ReplyChunks::end_size_line() { state_ = remaining_ == 0 ? State::Trailer : State::Data; }

bool ReplyChunks::end_field_line() {
  // An empty line ends the trailer fields; a field line needs a name and a colon.
  if (field_ > 0 && !field_colon_) return false;
  state_ = field_ == 0 ? State::Done : State::Trailer;
  field_ = 0;
  field_colon_ = false;
  return true;
}

}  // namespace orv_winhttp_module
