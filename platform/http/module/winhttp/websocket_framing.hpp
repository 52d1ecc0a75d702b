#pragma once
// RFC 6455 framing of the module's WebSocket connections, apart from the
// socket they run on: the check of the upgrade's answer, and the frames read
// from the peer into the caller's receive buffer (answering pings and
// noting the peer's close on the way). The connection's I/O thread feeds
// bytes in under the connection's lock; nothing here touches a socket.

#include <cstdint>
#include <deque>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "handles.hpp"

namespace orv_winhttp_module {

// The longest close reason a close frame's 125 bytes of payload can carry.
inline constexpr std::size_t kMaxCloseReason = 123;

// Whether a close frame may carry `status`: one of the codes defined for
// the wire. 1005 (no status), 1006 (dropped) and 1015 (TLS failed) only
// ever stand for what happened locally.
bool close_status_may_be_sent(unsigned status);

// Whether a close of ours may go out with `status` and `reason`. 1005 asks
// for a close without a body, which has no room for a reason; any other
// status must be one a frame may carry, and its reason UTF-8 that fits.
bool close_may_be_sent(unsigned status, std::string_view reason);

// Checks UTF-8 text that arrives in pieces, which may split a character.
class Utf8Check {
 public:
  // False once the text so far can be no UTF-8.
  bool feed(std::string_view bytes);
  // Whether the text ends here at the end of a character.
  bool complete() const { return needed_ == 0; }

 private:
  unsigned needed_ = 0;  // continuation bytes still to come
  // The range of the next continuation byte, narrower after some leads so
  // that overlong forms, surrogates and code points past U+10FFFF fail.
  unsigned char low_ = 0x80;
  unsigned char high_ = 0xBF;
};

struct OutFrame {
  std::string bytes;
  std::size_t offset = 0;
  bool completes_send = false;
  DWORD payload_length = 0;
  bool is_close = false;
  bool is_pong = false;
};

std::string base64_text(const unsigned char* data, int length);

// Fills `data` with bytes nobody can predict, as the handshake's key and
// every frame's mask must be: from the TLS library's generator, or from the
// system's own when that one fails, never left as they were.
void unpredictable_bytes(unsigned char* data, std::size_t length);

struct Field {
  std::string_view name;
  std::string value;
};

// The field lines of a head (its first line skipped, through the empty
// line), read as the caller reads the head it is handed: names and values
// trimmed, a fold continuing the field before it after one space. Lines end
// in CRLF alone, and each holds a name and a colon: a CR or a line feed of
// its own, or a line without a colon, would let the two readings name
// different fields, so such a head is none.
std::optional<std::vector<Field>> head_fields(std::string_view head);

// The status of the upgrade's answer `head` (status line and header lines,
// through the empty line) to the upgrade `request` that sent `key`, or the
// error for an answer that is no HTTP/1.x response, whose fields the caller
// could read otherwise than they are checked here, or that agrees to the
// upgrade on other terms than those asked.
std::expected<long, DWORD> upgrade_answer_status(std::string_view head, std::string_view request,
                                                 std::string_view key);

struct WebSocketFraming {
  // Bytes from the peer, of which the first `input_taken` are taken, and
  // the frame being read.
  std::string input;
  std::size_t input_taken = 0;
  std::uint64_t frame_remaining = 0;
  bool frame_open = false;
  bool frame_fin = false;
  bool in_message = false;
  bool message_text = false;
  Utf8Check text_check;  // of the text message being read

  // The caller's outstanding receive.
  bool receive_outstanding = false;
  void* receive_target = nullptr;
  DWORD receive_capacity = 0;

  // Frames to send, and the closing handshake.
  std::deque<OutFrame> out;
  bool close_queued = false;
  bool close_sent = false;
  bool close_received = false;
  bool close_unreported = false;  // received while no receive was outstanding
  bool finished = false;
  // Why the connection failed, when it did: every later call gets this code,
  // as the notice that reports the failure may still be on its way.
  DWORD failure_code = 0;
  // The status our close gives a peer that broke the protocol.
  USHORT failure_status = 1002;
  USHORT close_status = 1005;
  std::string close_reason;

  // A client frame (masked) of that opcode and payload.
  static std::string frame(int opcode, bool fin, std::string_view payload);
  // A pong not yet begun answers the newest ping in place of the older
  // ones, so that a peer that pings without reading our answers cannot
  // make them pile up here.
  void answer_ping(std::string_view payload);
  // The bytes from the peer not yet taken.
  std::string_view unread() const { return std::string_view(input).substr(input_taken); }
  // Takes what the input holds, adding the notices it completes; false on a
  // protocol error of the peer.
  bool process_input(std::vector<Notice>& notices);
  static Notice read_notice(DWORD bytes, WINHTTP_WEB_SOCKET_BUFFER_TYPE type);
  // process_input's work on the bytes not yet taken, `rest`, a view of the
  // input that it advances past what it takes.
  bool read_frames(std::string_view& rest, std::vector<Notice>& notices);
  // Both closes are through: the closing notice, once.
  void finish(std::vector<Notice>& notices);
  // The close that tells a peer which broke the protocol why we drop it, or
  // "" when a frame of ours has begun and none can go between.
  std::string failure_close() const;
};

}  // namespace orv_winhttp_module
