// Fuzz entry for the platform module's WebSocket client: the answer to the
// opening handshake and the frames a peer sends afterwards, fed as bytes the
// way the connection's I/O thread feeds them, in pieces and into receives of
// a chosen size. The first byte chooses the piece and receive sizes, whether
// our own close goes out half way, whether the input starts with the
// handshake's answer (up to its empty line), and whether our request
// offered subprotocols.
//
// An answer the handshake takes must agree on our terms as an independent
// reading of its fields finds them: one proof, the key's; an upgrade to
// WebSocket in its Connection fields; no extension in any field; at most one
// subprotocol, one we offered.
//
// Besides "never crash": what the receives deliver, joined into messages,
// must be what an independent reading of the frames finds, up to the
// first protocol error (text that is no UTF-8 and close statuses no frame
// may carry among them), which both must see; receives never overrun their
// buffer; pings that are never read leave at most one pong waiting.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "entry_support.hpp"
#include "websocket_framing.hpp"

using namespace orv_winhttp_module;

namespace {

using orv_fuzz::fail;

using Bytes = std::vector<std::uint8_t>;

// The sample key of the protocol's definition, and the proof it asks for.
constexpr std::string_view kKey = "dGhlIHNhbXBsZSBub25jZQ==";
constexpr std::string_view kAccept = "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=";

constexpr std::size_t kPieceSizes[] = {1, 2, 7, 64, 1 << 20};
constexpr DWORD kReceiveSizes[] = {1, 3, 125, 65536};

struct Message {
  bool text = false;
  std::string payload;
  friend bool operator==(const Message&, const Message&) = default;
};

// What a peer's frames say, read apart from the module: the data messages
// up to the close frame, whether the close came, and whether the frames
// break the protocol first. A message the input ends in is left out.
struct Reading {
  std::vector<Message> messages;
  std::optional<Message> open;  // the message the input ends in
  std::size_t open_checked = 0;  // where the whole characters of an open text message end
  bool closed = false;
  bool broken = false;
};

// From the character boundary `from`: the end of the last whole character
// of `text` while it is UTF-8 (a character cut off at the end, valid as far
// as it goes, is left for more), or npos at a byte that cannot be UTF-8.
std::size_t utf8_end(std::string_view text, std::size_t from) {
  for (std::size_t i = from; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    int follow = 0;
    unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
    if (c < 0x80) follow = 0;
    else if (c >= 0xC2 && c <= 0xDF) follow = 1;
    else if (c >= 0xE0 && c <= 0xEF) follow = 2, low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
    else if (c >= 0xF0 && c <= 0xF4) follow = 3, low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
    else return std::string_view::npos;
    for (int k = 1; k <= follow; ++k) {
      if (i + k >= text.size()) return i;
      const auto d = static_cast<unsigned char>(text[i + k]);
      if (d < (k == 1 ? low : 0x80) || d > (k == 1 ? high : 0xBF)) return std::string_view::npos;
    }
    i += static_cast<std::size_t>(follow) + 1;
  }
  return text.size();
}

// Whether `text` is UTF-8 as far as it goes; with `whole`, also that it
// does not end inside a character.
bool utf8_so_far(std::string_view text, bool whole) {
  const std::size_t end = utf8_end(text, 0);
  return end != std::string_view::npos && (!whole || end == text.size());
}

// The statuses a close frame may carry: those the protocol defines for use
// on the wire, and the ranges left to libraries and applications.
bool close_status_allowed(unsigned status) {
  return (status >= 1000 && status <= 1003) || (status >= 1007 && status <= 1014) ||
         (status >= 3000 && status <= 4999);
}

Reading read_frames(std::string_view bytes) {
  Reading reading;
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  std::size_t at = 0;
  while (bytes.size() - at >= 2) {
    const bool fin = byte(at) & 0x80;
    const int opcode = byte(at) & 0x0F;
    if ((byte(at) & 0x70) || (byte(at + 1) & 0x80)) return reading.broken = true, reading;
    std::uint64_t length = byte(at + 1) & 0x7F;
    std::size_t header = 2;
    if (length >= 126) {
      header = length == 126 ? 4 : 10;
      if (bytes.size() - at < header) break;
      length = 0;
      for (std::size_t i = 2; i < header; ++i) length = length << 8 | byte(at + i);
      if (length >> 63) return reading.broken = true, reading;
    }
    const bool control = opcode >= 8;
    if (control && (!fin || length > 125 || opcode > 10)) return reading.broken = true, reading;
    if (!control && (opcode == 0 ? !reading.open : opcode > 2 || reading.open.has_value()))
      return reading.broken = true, reading;
    const std::size_t available = bytes.size() - at - header;
    if (control && available < length) break;
    const std::string_view payload = bytes.substr(at + header, static_cast<std::size_t>(std::min<std::uint64_t>(length, available)));
    if (opcode == 8) {
      if (payload.size() == 1) return reading.broken = true, reading;
      if (payload.size() >= 2 &&
          (!close_status_allowed(byte(at + header) << 8 | byte(at + header + 1)) ||
           !utf8_so_far(payload.substr(2), true)))
        return reading.broken = true, reading;
      reading.closed = true;
      return reading;
    }
    if (!control) {
      if (opcode != 0) reading.open = Message{opcode == 1, {}}, reading.open_checked = 0;
      reading.open->payload += payload;
      if (reading.open->text) {
        // Checked on from where the last fragment's whole characters ended,
        // so that a message of many fragments is not checked from its start
        // each time.
        reading.open_checked = utf8_end(reading.open->payload, reading.open_checked);
        if (reading.open_checked == std::string_view::npos ||
            (fin && available >= length && reading.open_checked != reading.open->payload.size()))
          return reading.broken = true, reading;
      }
      if (available < length) break;
      if (fin) reading.messages.push_back(*std::exchange(reading.open, std::nullopt));
    }
    at += header + static_cast<std::size_t>(length);
  }
  return reading;
}

// A receive as the caller's receive call starts one.
void start_receive(WebSocketFraming& framing, std::vector<char>& buffer, std::vector<Notice>& notices) {
  if (framing.close_unreported) {
    framing.close_unreported = false;
    notices.push_back(WebSocketFraming::read_notice(0, WINHTTP_WEB_SOCKET_CLOSE_BUFFER_TYPE));
    return;
  }
  framing.receive_outstanding = true;
  framing.receive_target = buffer.data();
  framing.receive_capacity = static_cast<DWORD>(buffer.size());
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool same_letters(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) ==
                                                              std::tolower(static_cast<unsigned char>(y)); });
}

// The values of the fields named `name` in a head whose lines end in CRLF:
// a line starting with a blank continues the field before it.
std::vector<std::string> values_of(std::string_view head, std::string_view name) {
  std::vector<std::string> values;
  bool named = false;  // whether the field being read is one of them
  std::size_t at = head.find("\r\n");
  while (at != std::string_view::npos && at + 2 < head.size()) {
    const std::size_t end = head.find("\r\n", at + 2);
    const std::string_view line = head.substr(at + 2, end == std::string_view::npos ? end : end - at - 2);
    at = end;
    if (line.empty()) break;
    if (line.front() == ' ' || line.front() == '\t') {
      if (named && !trimmed(line).empty()) values.back().append(values.back().empty() ? "" : " ").append(trimmed(line));
      continue;
    }
    const std::size_t colon = line.find(':');
    named = colon != std::string_view::npos && same_letters(trimmed(line.substr(0, colon)), name);
    if (named) values.emplace_back(trimmed(line.substr(colon + 1)));
  }
  return values;
}

bool lists(std::string_view list, std::string_view token) {
  for (std::size_t from = 0; from <= list.size();) {
    const std::size_t comma = std::min(list.find(',', from), list.size());
    if (same_letters(trimmed(list.substr(from, comma - from)), token)) return true;
    from = comma + 1;
  }
  return false;
}

void check_upgrade_answer(std::string_view head, bool offer) {
  const std::string request = std::string("GET /socket HTTP/1.1\r\nHost: peer:80\r\nUpgrade: websocket\r\n") +
                              "Sec-WebSocket-Key: " + std::string(kKey) + "\r\n" +
                              (offer ? "Sec-WebSocket-Protocol: chat, Feed\r\n" : "") + "\r\n";
  const auto status = upgrade_answer_status(head, request, kKey);
  if (!status || *status != 101) return;
  const std::vector<std::string> accepts = values_of(head, "Sec-WebSocket-Accept");
  if (accepts.size() != 1 || accepts.front() != kAccept) fail("upgrade taken without the key's proof, once", head);
  const std::vector<std::string> upgrades = values_of(head, "Upgrade");
  if (upgrades.empty() || !same_letters(upgrades.front(), "websocket")) fail("upgrade taken to another protocol", head);
  if (std::ranges::none_of(values_of(head, "Connection"), [](const std::string& list) { return lists(list, "upgrade"); }))
    fail("upgrade taken without a Connection field naming it", head);
  if (!std::ranges::all_of(values_of(head, "Sec-WebSocket-Extensions"), [](const std::string& list) { return list.empty(); }))
    fail("upgrade taken with an extension", head);
  const std::vector<std::string> protocols = values_of(head, "Sec-WebSocket-Protocol");
  if (protocols.size() > 1 ||
      (protocols.size() == 1 && !protocols.front().empty() &&
       !(offer && (same_letters(protocols.front(), "chat") || same_letters(protocols.front(), "feed")))))
    fail("upgrade taken with a subprotocol not offered", head);
}

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  // Options: the piece size's index in bits 5 to 7, the handshake's answer
  // first in bit 4, subprotocols offered in bit 3, the receive size's index
  // in bits 1 and 2, our close half way in bit 0.
  auto seed = [](unsigned piece, bool head, unsigned receive, bool close, std::string_view bytes, bool offer = false) {
    Bytes out{static_cast<std::uint8_t>(piece << 5 | head << 4 | offer << 3 | receive << 1 | close)};
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
  };
  using namespace std::literals;
  const std::string head = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                           "Sec-WebSocket-Accept: " + std::string(kAccept) + "\r\n\r\n";
  const std::string text = "\x81\x05hello"s;
  const std::string fragmented = "\x02\x03\x01\x02\x03\x89\x02hi\x80\x02\x04\x05"s;  // a ping inside a message
  const std::string medium = "\x82\x7E\x01\x00"s + std::string(256, 'm');
  const std::string large = "\x82\x7F\x00\x00\x00\x00\x00\x01\x00\x00"s + std::string(65536, 'L');
  const std::string close = "\x88\x05\x03\xE8" "bye"s;
  return {
      seed(0, true, 0, false, head + text + fragmented + close),
      seed(2, true, 2, false, head + medium + "\x8A\x00"s + text),
      seed(4, false, 3, false, text + "\x89\x01p\x89\x01q\x89\x01r"s + large + medium + close),
      seed(3, false, 3, false, medium + fragmented + medium),
      seed(1, false, 1, false, fragmented + "\x88\x00"s),
      seed(4, true, 0, false, "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n"sv),
      seed(0, true, 0, false,
           "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: keep-alive\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Accept: " + std::string(kAccept) + "\r\nSec-WebSocket-Protocol:\r\n feed\r\n"
           "Sec-WebSocket-Extensions:\r\n\r\n" + text, true),
      seed(2, false, 2, true, text + medium + close + text),
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t options = data[0];
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (options & 0x10) {
    const std::size_t end = bytes.find("\r\n\r\n");
    check_upgrade_answer(bytes.substr(0, end == std::string_view::npos ? bytes.size() : end + 4), options & 0x08);
    if (end == std::string_view::npos) return 0;
    bytes.remove_prefix(end + 4);
  }
  const std::size_t piece = kPieceSizes[(options >> 5) % std::size(kPieceSizes)];
  const bool close_half_way = options & 0x01;
  std::vector<char> buffer(kReceiveSizes[(options >> 1) % std::size(kReceiveSizes)]);

  WebSocketFraming framing;
  std::vector<Message> messages;
  std::optional<Message> open;
  bool close_delivered = false;
  const auto take = [&](std::vector<Notice>& notices) {
    for (const Notice& notice : std::exchange(notices, {})) {
      if (notice.status == WINHTTP_CALLBACK_STATUS_CLOSE_COMPLETE) continue;
      WINHTTP_WEB_SOCKET_STATUS status;
      std::memcpy(&status, notice.inline_info, sizeof status);
      if (status.dwBytesTransferred > buffer.size()) fail("a receive overran its buffer");
      if (status.eBufferType == WINHTTP_WEB_SOCKET_CLOSE_BUFFER_TYPE) {
        if (status.dwBytesTransferred != 0 || close_delivered) fail("close delivered twice or with bytes");
        close_delivered = true;
        continue;
      }
      const bool text = status.eBufferType == WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE ||
                        status.eBufferType == WINHTTP_WEB_SOCKET_UTF8_FRAGMENT_BUFFER_TYPE;
      if (open && open->text != text) fail("a message changed its kind half way");
      if (!open) open = Message{text, {}};
      open->payload.append(buffer.data(), status.dwBytesTransferred);
      if (status.eBufferType == WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE ||
          status.eBufferType == WINHTTP_WEB_SOCKET_BINARY_MESSAGE_BUFFER_TYPE)
        messages.push_back(*std::exchange(open, std::nullopt));
    }
  };

  bool broken = false;
  std::size_t fed = 0;
  std::vector<Notice> notices;
  // Once the peer's close is delivered nobody receives again: what follows
  // it stays unread.
  for (int idle = 0; idle < 2 && !framing.finished && !close_delivered;) {
    if (!framing.receive_outstanding && !framing.close_sent && (!framing.close_received || framing.close_unreported)) {
      start_receive(framing, buffer, notices);
      take(notices);
      if (close_delivered) break;
    }
    // The I/O thread reads on only while little is buffered.
    const std::size_t before = framing.unread().size();
    if (framing.unread().size() < 65536 && fed < bytes.size()) {
      const std::size_t n = std::min(piece, bytes.size() - fed);
      framing.input.append(bytes.substr(fed, n));
      fed += n;
    }
    if (close_half_way && !framing.close_sent && fed * 2 >= bytes.size()) {
      // Our close went out: an outstanding receive is cancelled and what
      // follows is drained until the peer's close.
      framing.close_queued = framing.close_sent = true;
      framing.receive_outstanding = false;
    }
    if (!framing.process_input(notices)) {
      broken = true;
      break;
    }
    const bool progress = !notices.empty() || framing.unread().size() != before || fed < bytes.size();
    take(notices);
    if (framing.out.size() > 1) fail("pongs piled up for a peer that does not read");
    if (framing.close_reason.size() > kMaxCloseReason) fail("close reason beyond its frame");
    idle = progress ? 0 : idle + 1;
  }

  if (close_half_way) return 0;  // what followed our close was drained unread
  const Reading expected = read_frames(bytes);
  if (broken != expected.broken) fail(broken ? "the module refused frames that keep the protocol" : "a protocol error went unnoticed");
  if (!broken && close_delivered != expected.closed) fail("the peer's close was not delivered as it came");
  if (messages.size() > expected.messages.size() || !std::equal(messages.begin(), messages.end(), expected.messages.begin()))
    fail("messages delivered differ from the frames");
  if (!broken && !expected.closed && messages != expected.messages) fail("complete messages were not delivered");
  return 0;
}
