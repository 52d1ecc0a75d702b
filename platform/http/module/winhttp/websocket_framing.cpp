// The module's WebSocket framing, apart from the socket it runs on.

#include "websocket_framing.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <random>

#include "orv/base/ascii.hpp"

namespace orv_winhttp_module {

namespace {

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

// Turns the header lines after the first into fields, or gives nullopt when the head is malformed.
// Each name is a view into `head`, so `head` must outlive the result; values are owned strings,
// because a folded line may extend them.
std::optional<std::vector<Field>> head_fields(std::string_view head) {
  for (std::size_t i = 0; i < head.size(); ++i) {
    // A CR must have an LF right after it and an LF a CR right before it. With that settled up
    // front, the search for "\r\n" below cannot leave a lone CR or LF hidden inside a name or
    // value.
    const bool crlf = head[i] == '\r' ? head.substr(i + 1, 1) == "\n" : i > 0 && head[i - 1] == '\r';
    if ((head[i] == '\r' || head[i] == '\n') && !crlf) return std::nullopt;
  }
  std::vector<Field> fields;
  // Starting at the first line end skips the request or status line. A head without any line end
  // gives an empty list, not a failure.
  std::size_t at = head.find("\r\n");
  while (at != std::string_view::npos) {
    at += 2;
    const std::size_t end = head.find("\r\n", at);
    const std::string_view line = head.substr(at, end == std::string_view::npos ? end : end - at);
    at = end;
    if (line.empty()) break;
    // A line that starts with a blank continues the value before it, joined by one space: "a"
    // followed by "  b" becomes "a b". With no field before it there is nothing to continue, so
    // the head is refused.
    if (line.front() == ' ' || line.front() == '\t') {
      if (fields.empty()) return std::nullopt;
      std::string& value = fields.back().value;
      if (const std::string_view more = trim_blanks(line); !more.empty()) {
        value.append(value.empty() ? "" : " ").append(more);
      }
      continue;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    fields.push_back({trim_blanks(line.substr(0, colon)), std::string(trim_blanks(line.substr(colon + 1)))});
  }
  return fields;
}

namespace {

// The value of the first field named `name`, in any letter case.
bool field_value(const std::vector<Field>& fields, std::string_view name, std::string& value) {
  for (const Field& field : fields) {
    if (orv::ascii::equals_ignoring_case(field.name, name)) {
      value = field.value;
      return true;
    }
  }
  return false;
}

// The values of every field named `name`, in any letter case.
std::vector<std::string_view> field_values(const std::vector<Field>& fields, std::string_view name) {
  // The views point into the strings held by `fields`, so the vector must stay alive and unchanged
  // while they are used.
  std::vector<std::string_view> values;
  for (const Field& field : fields) {
    if (orv::ascii::equals_ignoring_case(field.name, name)) {
      values.push_back(field.value);
    }
  }
  return values;
}

// Whether the comma-separated `list` holds `token`, in any letter case.
bool lists_token(std::string_view list, std::string_view token) {
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view item = trim_blanks(list.substr(0, comma));
    if (orv::ascii::equals_ignoring_case(item, token)) return true;
    // After the last item, or after a trailing comma, the list becomes empty and the loop ends.
    // For "keep-alive, Upgrade" the second pass compares "Upgrade" with its leading blank trimmed.
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
  return false;
}

}  // namespace

bool close_status_may_be_sent(unsigned status) {
  // Leaves out 1004 to 1006 and 1015 to 2999 as well as everything below 1000 and above 4999. The
  // same test is applied to the status in a close frame from the peer.
  return (status >= 1000 && status <= 1003) || (status >= 1007 && status <= 1014) ||
         (status >= 3000 && status <= 4999);
}

bool close_may_be_sent(unsigned status, std::string_view reason) {
  // 1005 stands for a close without a status, so there is no payload in which a reason could
  // follow it.
  if (status == 1005) return reason.empty();
  Utf8Check check;
  return close_status_may_be_sent(status) && reason.size() <= kMaxCloseReason && check.feed(reason) &&
         check.complete();
}

// Checks UTF-8 byte by byte and keeps its place between calls, so a character may be split over
// two pieces: E2 82, then AC. True means only that nothing is wrong so far; complete() has to be
// asked at the end to catch a sequence cut short.
bool Utf8Check::feed(std::string_view bytes) {
  for (const char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    if (needed_ > 0) {
      if (c < low_ || c > high_) return false;
      --needed_;
      // The narrowed range holds only for the byte right after the lead byte; later continuation
      // bytes take the full 80 to BF.
      low_ = 0x80;
      high_ = 0xBF;
    } else if (c >= 0x80) {
      if (c >= 0xC2 && c <= 0xDF) needed_ = 1;
      else if (c >= 0xE0 && c <= 0xEF) needed_ = 2;
      else if (c >= 0xF0 && c <= 0xF4) needed_ = 3;
      else return false;
      // These four lead bytes narrow the next byte: E0 and F0 to refuse overlong forms, ED to
      // refuse surrogates, F4 to refuse code points above U+10FFFF. C0 and C1, which could only
      // begin overlong forms, are already refused above.
      if (c == 0xE0) low_ = 0xA0;
      if (c == 0xED) high_ = 0x9F;
      if (c == 0xF0) low_ = 0x90;
      if (c == 0xF4) high_ = 0x8F;
    }
  }
  return true;
}

std::string base64_text(const unsigned char* data, int length) {
  // Four characters for each started group of three bytes: a 20-byte SHA-1 digest gives 4 * 7 =
  // 28. EVP_EncodeBlock also writes a closing NUL, which lands on the string's own terminator.
  std::string out(4 * ((length + 2) / 3), '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, length);
  return out;
}

void unpredictable_bytes(unsigned char* data, std::size_t length) {
  // RAND_bytes takes an int length, hence the bound. If it fails or the length is too large, each
  // byte is drawn from the system's random device instead.
  if (length <= INT_MAX && RAND_bytes(data, static_cast<int>(length)) == 1) return;
  std::random_device system;
  for (std::size_t i = 0; i < length; ++i) data[i] = static_cast<unsigned char>(system());
}

// Judges the server's answer to the upgrade. A status other than 101 is returned as a plain value,
// with no check of its fields, so the caller can treat it as an ordinary answer; a 101 is returned
// only if every check below holds, and is otherwise an error.
std::expected<long, DWORD> upgrade_answer_status(std::string_view head, std::string_view request,
                                                 std::string_view key) {
  if (!head.starts_with("HTTP/1.1 ") && !head.starts_with("HTTP/1.0 ")) {
    return std::unexpected(ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
  }
  // The code is read as every status line is, after any run of blanks.
  const std::optional<long> answered = status_line_code(head.substr(0, head.find("\r\n")));
  if (!answered) return std::unexpected(ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
  const long code = *answered;
  if (code != 101) return code;
  // A server that did not read our key has not agreed to speak WebSocket.
  unsigned char digest[SHA_DIGEST_LENGTH];
  // RFC 6455 fixes this text: the server must return the base64 of the SHA-1 of the key followed
  // by it.
  const std::string proof = std::string(key) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  SHA1(reinterpret_cast<const unsigned char*>(proof.data()), proof.size(), digest);
  const std::optional<std::vector<Field>> answer = head_fields(head);
  if (!answer) return std::unexpected(ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
  // If the request head cannot be parsed, nothing counts as offered, and an answer that names a
  // subprotocol is then refused.
  const std::vector<Field> asked = head_fields(request).value_or(std::vector<Field>{});
  std::string upgrade, offered;
  // The proof and the chosen subprotocol come once: a second field would
  // make the answer's one value a list, of which a reader may take either.
  const std::vector<std::string_view> accepts = field_values(*answer, "Sec-WebSocket-Accept");
  const std::vector<std::string_view> protocols = field_values(*answer, "Sec-WebSocket-Protocol");
  // Base64 is case-sensitive, so the proof is compared exactly, unlike the names and tokens around
  // it.
  const bool proven = accepts.size() == 1 && accepts.front() == base64_text(digest, sizeof digest);
  const bool switches = field_value(*answer, "Upgrade", upgrade) && orv::ascii::equals_ignoring_case(upgrade, "websocket") &&
                        std::ranges::any_of(field_values(*answer, "Connection"),
                                            [](std::string_view list) { return lists_token(list, "upgrade"); });
  // No extension is spoken here (in however many fields the answer names
  // them), and only a subprotocol we offered may be chosen.
  const bool on_our_terms =
      std::ranges::all_of(field_values(*answer, "Sec-WebSocket-Extensions"),
                          [](std::string_view extensions) { return extensions.empty(); }) &&
      (protocols.empty() || (protocols.size() == 1 && (protocols.front().empty() ||
                                                       (field_value(asked, "Sec-WebSocket-Protocol", offered) &&
                                                        lists_token(offered, protocols.front())))));
  if (!proven || !switches || !on_our_terms) return std::unexpected(ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
  return code;
}

// Builds one complete client frame: opcode byte, length, mask, masked payload. A final text frame
// of 5 bytes begins 81 85, followed by the 4 mask bytes.
std::string WebSocketFraming::frame(int opcode, bool fin, std::string_view payload) {
  std::string out;
  out.push_back(static_cast<char>((fin ? 0x80 : 0) | opcode));
  const std::size_t n = payload.size();
  if (n < 126) {
    out.push_back(static_cast<char>(0x80 | n));
  } else if (n <= 0xFFFF) {
    // 126 announces a 16-bit length and 127 a 64-bit one, both with the high byte first. A payload
    // of 300 bytes is written as FE 01 2C, the mask bit being set in FE.
    out.push_back(static_cast<char>(0x80 | 126));
    out.push_back(static_cast<char>(n >> 8));
    out.push_back(static_cast<char>(n));
  } else {
    out.push_back(static_cast<char>(0x80 | 127));
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>(static_cast<std::uint64_t>(n) >> shift));
  }
  // The protocol requires client frames to be masked, with a fresh unpredictable mask for each
  // frame.
  unsigned char mask[4];
  unpredictable_bytes(mask, sizeof mask);
  out.append(reinterpret_cast<const char*>(mask), 4);
  const std::size_t start = out.size();
  out.append(payload);
  for (std::size_t i = 0; i < n; ++i) out[start + i] = static_cast<char>(out[start + i] ^ mask[i % 4]);
  return out;
}

// A pong still at offset 0 is overwritten with the newest payload, so a run of pings does not
// lengthen the queue. One that is partly out must keep its bytes, and the new pong then goes
// behind it.
void WebSocketFraming::answer_ping(std::string_view payload) {
  for (OutFrame& queued : out) {
    if (queued.is_pong && queued.offset == 0) {
      queued.bytes = frame(10, true, payload);
      return;
    }
  }
  out.push_back({frame(10, true, payload), 0, false, 0, false, true});
}

bool WebSocketFraming::process_input(std::vector<Notice>& notices) {
  // A receive takes one frame, or a piece of one. The bytes taken leave the
  // buffer only once they are as many as those left, so each byte moves a
  // bounded number of times: moving the rest after every receive made a run
  // of small frames cost time quadratic in the bytes buffered.
  std::string_view rest = unread();
  const bool ok = read_frames(rest, notices);
  input_taken = input.size() - rest.size();
  // With 100 bytes buffered and 40 taken, the 60 left stay where they are; once 50 are taken, the
  // other 50 are moved to the front.
  if (input_taken >= rest.size()) {
    input.erase(0, input_taken);
    input_taken = 0;
  }
  return ok;
}

// Alternates between reading a header and handing out the payload of an open data frame,
// shortening `rest` by what it uses. True means it waits for more bytes or for a receive; false
// means the peer broke the protocol and the connection must fail.
bool WebSocketFraming::read_frames(std::string_view& rest, std::vector<Notice>& notices) {
  for (;;) {
    if (!frame_open) {
      // The peer's close is the last frame it sends: whatever follows is
      // not read, so that it cannot break the closing handshake.
      if (close_received) {
        rest = {};
        return true;
      }
      // An incomplete header is left in `rest` untouched, here and for the longer lengths below,
      // and is parsed again from its first byte when more input arrives.
      if (rest.size() < 2) return true;
      const auto b0 = static_cast<unsigned char>(rest[0]);
      const auto b1 = static_cast<unsigned char>(rest[1]);
      if ((b0 & 0x70) != 0 || (b1 & 0x80) != 0) return false;  // reserved bits, masked by the server
      const int opcode = b0 & 0x0F;
      const bool fin = (b0 & 0x80) != 0;
      std::size_t header = 2;
      std::uint64_t length = b1 & 0x7F;
      if (length == 126) {
        if (rest.size() < 4) return true;
        length = (static_cast<std::uint64_t>(static_cast<unsigned char>(rest[2])) << 8) |
                 static_cast<unsigned char>(rest[3]);
        header = 4;
      } else if (length == 127) {
        if (rest.size() < 10) return true;
        length = 0;
        for (int i = 2; i < 10; ++i) length = (length << 8) | static_cast<unsigned char>(rest[i]);
        // The protocol requires the top bit of a 64-bit length to be zero.
        if (length >> 63) return false;
        header = 10;
      }
      if (opcode >= 8) {
        // Control frames cannot be fragmented and carry at most 125 bytes, so it is cheap to wait
        // below until one is there in full. They may come between the fragments of a message, and
        // so leave `in_message` alone.
        if (!fin || length > 125 || (opcode != 8 && opcode != 9 && opcode != 10)) return false;
        if (rest.size() < header + length) return true;
        const std::string payload(rest.substr(header, length));
        rest.remove_prefix(header + length);
        // Nothing may follow a close frame, so pings go unanswered once ours is queued.
        if (opcode == 9 && !close_queued) answer_ping(payload);
        if (opcode == 8 && !close_received) {
          // A close payload is either empty or starts with a two-byte status, high byte first: 03
          // E8 is 1000. One byte alone can be neither.
          if (payload.size() == 1) return false;
          if (payload.size() >= 2) {
            const unsigned status = (static_cast<unsigned char>(payload[0]) << 8) |
                                    static_cast<unsigned char>(payload[1]);
            if (!close_status_may_be_sent(status)) return false;
            close_status = static_cast<USHORT>(status);
            close_reason = payload.substr(2);
            Utf8Check reason_check;
            if (!reason_check.feed(close_reason) || !reason_check.complete()) {
              failure_status = 1007;
              return false;
            }
          }
          close_received = true;
          // If our close went out first, the peer's completes the handshake. Otherwise a waiting
          // receive is completed with zero bytes and the close type, and without one the close is
          // noted as not yet reported.
          if (close_sent) {
            finish(notices);
          } else if (receive_outstanding) {
            receive_outstanding = false;
            notices.push_back(read_notice(0, WINHTTP_WEB_SOCKET_CLOSE_BUFFER_TYPE));
          } else {
            close_unreported = true;
          }
        }
        continue;
      }
      // A continuation (0) needs an open message, and text (1) or binary (2) needs none; opcodes 3
      // to 7 are refused.
      if (opcode == 0 ? !in_message : (opcode != 1 && opcode != 2) || in_message) return false;
      if (opcode != 0) {
        // Continuation frames carry opcode 0, so the type is remembered from the first frame. The
        // text check also restarts only here, since a character may be split between two frames of
        // a message.
        message_text = opcode == 1;
        text_check = {};
      }
      rest.remove_prefix(header);
      frame_open = true;
      frame_fin = fin;
      frame_remaining = length;
      in_message = !fin;
    }
    if (close_sent && !close_received) {
      // Draining after our close: data is discarded.
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(frame_remaining, rest.size()));
      rest.remove_prefix(n);
      frame_remaining -= n;
      if (frame_remaining == 0) frame_open = false;
      if (rest.empty()) return true;
      continue;
    }
    // Without a receive the payload stays in the buffer, and so does everything behind it,
    // including control frames.
    if (!receive_outstanding) return true;
    // An empty frame passes this test and completes the receive with zero bytes; an empty final
    // frame is how a message may end.
    if (frame_remaining > 0 && rest.empty()) return true;
    // With 1000 bytes left in the frame, 600 buffered and room for 512, the receive gets 512 as a
    // fragment and 488 remain. Only the piece that holds the last byte of a final frame is
    // reported as a message.
    const std::size_t n = static_cast<std::size_t>(
        std::min<std::uint64_t>({frame_remaining, rest.size(), receive_capacity}));
    const bool message_ends = frame_remaining == n && frame_fin;
    // Text that is no UTF-8 goes no further.
    if (message_text && (!text_check.feed(rest.substr(0, n)) || (message_ends && !text_check.complete()))) {
      failure_status = 1007;
      return false;
    }
    std::memcpy(receive_target, rest.data(), n);
    rest.remove_prefix(n);
    frame_remaining -= n;
    if (frame_remaining == 0) frame_open = false;
    WINHTTP_WEB_SOCKET_BUFFER_TYPE type;
    if (message_text) {
      type = message_ends ? WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE : WINHTTP_WEB_SOCKET_UTF8_FRAGMENT_BUFFER_TYPE;
    } else {
      type = message_ends ? WINHTTP_WEB_SOCKET_BINARY_MESSAGE_BUFFER_TYPE
                          : WINHTTP_WEB_SOCKET_BINARY_FRAGMENT_BUFFER_TYPE;
    }
    // One receive takes one piece. The loop then goes on, so control frames right behind a
    // finished frame are still handled before it stops for lack of a receive.
    receive_outstanding = false;
    notices.push_back(read_notice(static_cast<DWORD>(n), type));
  }
}

Notice WebSocketFraming::read_notice(DWORD bytes, WINHTTP_WEB_SOCKET_BUFFER_TYPE type) {
  Notice notice;
  notice.status = WINHTTP_CALLBACK_STATUS_READ_COMPLETE;
  WINHTTP_WEB_SOCKET_STATUS status{bytes, type};
  // The status is copied into the notice itself, so it does not depend on this function's local
  // variable.
  std::memcpy(notice.inline_info, &status, sizeof status);
  notice.length = sizeof status;
  notice.uses_inline = true;
  notice.completes = Notice::Completes::Read;
  return notice;
}

void WebSocketFraming::finish(std::vector<Notice>& notices) {
  // Keeps the close completion to a single notice however often this is called.
  if (finished) return;
  finished = true;
  Notice notice;
  notice.status = WINHTTP_CALLBACK_STATUS_CLOSE_COMPLETE;
  notices.push_back(notice);
}

// Builds the close frame for a failed connection without queueing it; 1007 becomes the payload 03
// EF. The result is empty if our close was already sent, or if the first queued frame is partly
// out, since the peer would read new bytes as the rest of that frame.
std::string WebSocketFraming::failure_close() const {
  if (close_sent || (!out.empty() && out.front().offset > 0)) return {};
  const char status[2] = {static_cast<char>(failure_status >> 8), static_cast<char>(failure_status)};
  return frame(8, true, std::string_view(status, 2));
}

}  // namespace orv_winhttp_module
