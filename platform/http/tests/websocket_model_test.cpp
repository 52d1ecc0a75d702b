// Random frame sequences, sound and hostile, from a scripted WebSocket peer.
// A sound sequence (messages cut into fragments anywhere, UTF-8 characters
// split between them, pings, unasked pongs and ping floods between frames)
// must reach the caller message by message, whatever the sizes of its
// receive buffers, and end with the peer's close or the end of its stream.
// A sequence broken at some point must deliver the whole messages before
// the break and nothing past it, end the receive with an error, and tell
// the peer why with a close of 1002, or 1007 for text that is no UTF-8.
// Every frame the client sends is masked; every pong answers a ping sent.

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "module_controls.hpp"
#include "orv/testing/loopback_acceptor.hpp"
#include "orv/testing/model_seeds.hpp"
#include "orv/winhttp/loader.hpp"
#include "websocket_upgrade.hpp"

namespace orv_winhttp::websocket_model {
namespace {

// Serves both for what the script expects and for what run_seed puts together from the received
// pieces.
struct Message {
  bool text = false;
  std::string data;
};

// A frame sequence and what the client must make of it.
struct Script {
  // The exact bytes the peer sends once the upgrade is answered, control frames included.
  std::string wire;
  std::vector<Message> messages;  // delivered whole
  // The message the sequence breaks in, and how many of its bytes come
  // before the break: the most of it the caller may see, never as a whole.
  std::optional<Message> broken;
  // An upper bound rather than an exact count: the client may hand over less before it notices the
  // fault.
  std::size_t broken_at = 0;
  // Empty for a sound script. When this, the broken message and the close are all empty, the peer
  // just ends its stream.
  std::optional<USHORT> failure_status;  // the close the client must send, when broken
  std::optional<std::pair<USHORT, std::string>> close;  // the peer's close, when sound
  // Payloads a pong may carry. Pongs are checked against this set, but a ping without a pong is
  // accepted.
  std::set<std::string> pings;
  std::string what;
};

// Encodes one unmasked frame, as a server sends them. It checks nothing, so the fault cases can
// ask for bad opcodes, flags or control sizes.
std::string frame(int opcode, bool fin, std::string_view payload, unsigned char flags = 0) {
  std::string out;
  out.push_back(static_cast<char>((fin ? 0x80 : 0) | flags | opcode));
  const std::uint64_t n = payload.size();
  // Takes the shortest of the three length forms. A payload of 125 bytes has the length in the
  // second byte; one of 300 gets 126 followed by the bytes 1 and 44, as 1 * 256 + 44 = 300.
  if (n < 126) {
    out.push_back(static_cast<char>(n));
  } else if (n <= 0xFFFF) {
    out.push_back(126);
    out.push_back(static_cast<char>(n >> 8));
    out.push_back(static_cast<char>(n));
  } else {
    out.push_back(127);
    // Eight bytes, most significant first. For 70000 the last three are 1, 17 and 112: 65536 + 17
    // * 256 + 112.
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>(n >> shift));
  }
  return out + std::string(payload);
}

std::string close_payload(USHORT status, std::string_view reason) {
  // The status goes first, high byte before low: 1000 becomes 3 and 232.
  return std::string{static_cast<char>(status >> 8), static_cast<char>(status)} + std::string(reason);
}

// Derives a whole script from one seed, so a failing seed can be replayed. Fragment pings gather
// in a member that is never cleared, so a generator is meant for one script.
class Generator {
 public:
  explicit Generator(std::uint64_t seed) : rng_(seed) {}

  Script next() {
    Script script;
    const unsigned count = pick(6);
    // One time in three the break is set past the loop's last index and never comes, which makes
    // the script sound. With count 3, a value of 4 means sound, while 0 to 3 is the number of
    // whole messages before the break.
    const unsigned break_at = pick(3) == 0 ? count + 1 : pick(count + 1);  // the message the break comes in
    // Runs one step past the last message so that a break can also come after all of them.
    for (unsigned i = 0; i <= count; ++i) {
      if (i == break_at) {
        broken_message(script);
        return script;
      }
      if (i == count) break;
      Message message = random_message();
      for (const std::string& piece : fragments(message)) script.wire += piece;
      script.messages.push_back(std::move(message));
    }
    controls(script);
    // Pings sent between fragments were noted in the member, those just added by controls() in the
    // script; the pong check needs both.
    script.pings.insert(pings_.begin(), pings_.end());
    if (pick(4) == 0) {
      script.what = fmt::format("{} message(s), then the end of the stream", script.messages.size());
    } else {
      // Status codes a peer may send in a close frame, with both ends of the range from 3000 to
      // 4999 among them.
      const USHORT statuses[] = {1000, 1001, 1003, 1008, 1011, 3000, 4999};
      const USHORT status = statuses[pick(std::size(statuses))];
      const std::string reason = pick(2) ? "" : text(pick(40));
      // A control payload holds 125 bytes, two of them the status, which leaves 123 for the
      // reason. The text made here is at most 42 bytes, so the cut never splits a character.
      script.wire += frame(8, true, close_payload(status, reason.substr(0, 123)));
      script.close.emplace(status, reason.substr(0, 123));
      // Nothing after the close is read, however broken.
      if (pick(3) == 0) script.wire += frame(3, false, "after the close", 0x70);
      script.what = fmt::format("{} message(s), then a close of {}", script.messages.size(), status);
    }
    return script;
  }

 private:
  // Returns 0 to n - 1; n must not be zero.
  unsigned pick(unsigned n) { return static_cast<unsigned>(rng_() % n); }

  // UTF-8 text of about `length` bytes, characters of every width.
  std::string text(std::size_t length) {
    // Whole characters are appended until the length is reached, so the result can be up to three
    // bytes longer than asked: 125 may become 128.
    static const char* const characters[] = {"a", "Z", " ", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80",
                                             "\xef\xbf\xbf", "\xf4\x8f\xbf\xbf", "\x7f", "\xed\x9f\xbf"};
    std::string out;
    while (out.size() < length) out += characters[pick(std::size(characters))];
    return out;
  }

  Message random_message() {
    // Chosen around the frame length forms: 125 and 126 lie on either side of the first limit, and
    // 70000 is past the 65535 of the second. Fragmenting may still cut them smaller.
    const std::size_t sizes[] = {0, 1, 5, 125, 126, 300, 4000, 70000};
    const std::size_t size = sizes[pick(std::size(sizes))];
    Message message;
    message.text = pick(2) == 0;
    if (message.text) {
      message.data = text(size);
    } else {
      message.data.resize(size);
      for (char& c : message.data) c = static_cast<char>(rng_());
    }
    return message;
  }

  // Pings (some of them a flood), unasked pongs, or nothing.
  void controls(Script& script) {
    // Half of the draws add nothing; the others add one ping, one pong or a flood.
    switch (pick(6)) {
      case 0: {
        const std::size_t sizes[] = {0, 10, 125};
        std::string payload = fmt::format("ping {}", rng_() % 100000);
        // Cuts or pads the payload to the size drawn: "ping 7" becomes "ping 7...." at 10 bytes
        // and nothing at 0. The largest, 125, is the limit for a control frame.
        payload.resize(sizes[pick(std::size(sizes))], '.');
        script.pings.insert(payload);
        script.wire += frame(9, true, payload);
        break;
      }
      case 1:
        // Not entered among the pings, so a client that echoed this pong would fail the check in
        // run_seed.
        script.wire += frame(10, true, "unasked");
        break;
      case 2:
        // Numbered so that each payload differs within the flood. At 110 bytes plus a two-byte
        // header, 300 of them put 33600 bytes of control frames on the wire.
        for (int i = 0; i < 300; ++i) {
          std::string payload = fmt::format("flood {:03} {}", i, std::string(100, 'p'));
          script.pings.insert(payload);
          script.wire += frame(9, true, payload);
        }
        break;
      default:
        break;
    }
  }

  // The message's frames, with controls between them.
  std::vector<std::string> fragments(const Message& message) {
    std::vector<std::string> out;
    std::size_t at = 0;
    bool first = true;
    // The body runs at least once, so an empty message still yields one final frame without
    // payload.
    do {
      const std::size_t rest = message.data.size() - at;
      // One time in three the rest goes out whole; otherwise the size is anything from 0 to the
      // rest, so empty fragments occur too.
      const std::size_t size = pick(3) == 0 ? rest : std::min<std::size_t>(rest, pick(static_cast<unsigned>(rest + 1)));
      // Set only when the frame reaches the end of the data, which is also when the loop stops, so
      // exactly one frame is final.
      const bool fin = at + size == message.data.size();
      // A scratch script that collects the control frames and their pings, as no real script is at
      // hand here.
      Script between;
      controls(between);
      // The first frame carries the message type, later ones opcode 0. Controls follow the data
      // frame in the same piece, so keeping a piece keeps both.
      out.push_back(frame(first ? (message.text ? 1 : 2) : 0, fin, message.data.substr(at, size)) + between.wire);
      pings_.insert(between.pings.begin(), between.pings.end());
      at += size;
      first = false;
    } while (at < message.data.size());
    return out;
  }

  // A message the sequence breaks in: some of its frames, then a fault.
  void broken_message(Script& script) {
    Message message = random_message();
    std::vector<std::string> pieces = fragments(message);
    // The frames before the break, and how much of the message they carry.
    const std::size_t kept = pick(static_cast<unsigned>(pieces.size()));
    std::size_t carried = 0;
    for (std::size_t i = 0; i < kept; ++i) {
      script.wire += pieces[i];
      // Reads the piece's leading data frame only; control frames behind it carry nothing of the
      // message.
      carried += payload_size(pieces[i]);
    }
    const bool in_message = kept > 0;
    // The answer to most faults below; the two kinds of bad UTF-8 replace it with 1007.
    script.failure_status = 1002;
    // The opcode that would be correct at this point, so that a fault built on it differs from a
    // sound frame in one respect only.
    const int opcode = in_message ? 0 : (message.text ? 1 : 2);
    const std::string rest = message.data.substr(carried, 10);
    switch (pick(12)) {
      case 0:
        // Sets one of the three reserved bits: 0x10, 0x20 or 0x40. The frame's payload is not
        // counted as carried, so none of it may reach the caller.
        script.wire += frame(opcode, true, rest, static_cast<unsigned char>(0x10 << pick(3)));
        script.what = "reserved bit";
        break;
      case 1: {
        std::string masked = frame(opcode, true, "");
        // Sets the mask bit in the length byte. The payload is empty, so the four bytes appended
        // next are the whole mask and the frame is complete.
        masked[1] = static_cast<char>(masked[1] | 0x80);
        script.wire += masked + "\x01\x02\x03\x04";
        script.what = "masked frame";
        break;
      }
      case 2: {
        const int opcodes[] = {3, 4, 5, 6, 7, 11, 12, 13, 14, 15};
        script.wire += frame(opcodes[pick(std::size(opcodes))], true, "x");
        script.what = "unknown opcode";
        break;
      }
      case 3:
        script.wire += frame(pick(2) ? 9 : 8, false, pick(2) ? "" : "\x03\xe8");
        script.what = "fragmented control frame";
        break;
      case 4:
        // Between 126 and 325 bytes, which forces the two-byte length form on a control frame.
        script.wire += frame(pick(2) ? 9 : 10, true, std::string(126 + pick(200), 'c'));
        script.what = "control frame past 125 bytes";
        break;
      case 5: {
        std::string huge{static_cast<char>(0x80 | opcode), 127};
        // The high bit of the first of the eight length bytes puts the value at 2^63 or above,
        // whatever the random bytes say. Only four bytes follow, so the client has to refuse on
        // the header alone.
        huge.push_back(static_cast<char>(0x80 | pick(128)));
        for (int i = 0; i < 7; ++i) huge.push_back(static_cast<char>(rng_()));
        script.wire += huge + "data";
        script.what = "length past 2^63";
        break;
      }
      case 6:
        // Inside a message a new one of the other type begins before the first is finished;
        // outside, a continuation has nothing to continue.
        script.wire += in_message ? frame(message.text ? 2 : 1, true, "x") : frame(0, true, "x");
        script.what = in_message ? "new message inside a message" : "continuation without a message";
        break;
      case 7: {
        const unsigned statuses[] = {0, 999, 1004, 1005, 1006, 1015, 1016, 2999, 5000, 65535};
        const unsigned status = statuses[pick(std::size(statuses))];
        // One time in five the payload is a single byte, too short to hold a status at all.
        script.wire += pick(5) == 0 ? frame(8, true, "\x03") : frame(8, true, close_payload(static_cast<USHORT>(status), "why"));
        script.what = fmt::format("close status {}", status);
        break;
      }
      case 8: {
        const char* reasons[] = {"\xff", "ok\xc0\x80", "\xed\xa0\x80", "abc\xe2\x82", "\xf4\x90\x80\x80"};
        // The status itself is valid, so the reason text is the only thing wrong.
        script.wire += frame(8, true, close_payload(1000, reasons[pick(std::size(reasons))]));
        script.failure_status = 1007;
        script.what = "close reason no UTF-8";
        break;
      }
      default: {
        // Text that is no UTF-8, the fault perhaps in a later fragment
        // than the one its character began in. (A binary message takes any
        // bytes: inside one, the break is a text message begun within it.)
        if (in_message && !message.text) {
          // The kept frames belong to a binary message, so the opcode is what breaks the sequence
          // and the close stays 1002.
          script.wire += frame(1, false, "\xff");
          script.what = "new text message inside a message";
          break;
        }
        // Each fault, and how many of its bytes could still begin a character.
        // (A lone continuation byte could end one the kept frames began.)
        const struct {
          const char* bytes;
          std::size_t sound_start;
        } faults[] = {{"\xff", 0}, {"\xc0\x80", 0}, {"\xed\xa0\x80", 1}, {"\xf4\x90\x80\x80", 1},
                      {"\xe2\x82" "a", 2}, {"\xf8\x88\x80\x80\x80", 0}, {"\x80", 0}};
        // Inside a message the last entry, the lone continuation byte, is left out of the draw.
        const auto& fault = faults[pick(std::size(faults) - (in_message ? 1 : 0))];
        // The kept frames may stop inside a character, where any leading text would itself be the
        // first fault; so sound text goes in front only when no message is open.
        const std::string lead = in_message ? "" : text(pick(50));
        const bool ends_inside = pick(4) == 0;
        // Either the text stops inside a character, which shows only at the final frame, or a
        // fault is followed by more sound text.
        const std::string data = lead + (ends_inside ? "\xe2\x82" : fault.bytes + text(pick(20)));
        // Anywhere from the start to the end, so the fault can lie in either frame or be split
        // between them, and one of the two may be empty.
        const std::size_t cut = pick(static_cast<unsigned>(data.size() + 1));
        script.wire += frame(in_message ? 0 : 1, false, data.substr(0, cut)) + frame(0, true, data.substr(cut));
        if (!in_message) message = Message{true, ""};
        // Replaces the rest of the planned message by what is really sent, since run_seed compares
        // the pieces delivered with this data.
        message.data = message.data.substr(0, carried) + data;
        // Counts the bytes that may be delivered before the fault is certain. After 20 bytes of
        // lead, the fault with a sound start of 2 gives a limit of 22.
        carried += lead.size() + (ends_inside ? 2 : fault.sound_start);
        script.failure_status = 1007;
        script.what = ends_inside ? "text ending inside a character" : "text no UTF-8";
        break;
      }
    }
    script.broken = message;
    script.broken_at = carried;
    script.pings.insert(pings_.begin(), pings_.end());
    script.what = fmt::format("{} message(s), then {} after {} bytes", script.messages.size(), script.what, carried);
  }

  // Reads the length back from a frame made by frame(). Those are unmasked, so the second byte can
  // be compared without clearing a mask bit.
  static std::size_t payload_size(std::string_view frame) {
    const auto b1 = static_cast<unsigned char>(frame[1]);
    if (b1 < 126) return b1;
    if (b1 == 126) return (static_cast<unsigned char>(frame[2]) << 8) | static_cast<unsigned char>(frame[3]);
    std::uint64_t n = 0;
    for (int i = 2; i < 10; ++i) n = (n << 8) | static_cast<unsigned char>(frame[i]);
    return static_cast<std::size_t>(n);
  }

  std::mt19937_64 rng_;
  std::set<std::string> pings_;  // sent between fragments
};

// A frame as the client sent it, with the payload already unmasked.
struct ClientFrame {
  int opcode;
  bool masked;
  std::string payload;
};

// Upgrades each connection, sends the script in pieces of random sizes and
// records the frames the client sends until it lets the connection go.
class ScriptedPeer {
 public:
  ScriptedPeer(std::string wire, std::uint64_t seed, bool ends_stream)
      : wire_(std::move(wire)), rng_(seed), ends_stream_(ends_stream) {
    // Started in the body, once all members exist, because serving threads use them from the first
    // connection on.
    acceptor_.start([this](int fd, int) { serve(fd); });
  }
  WORD port() const { return acceptor_.port(); }
  // Waits until the client let the connection go.
  std::vector<ClientFrame> frames() {
    // Waits before taking the lock: the readers need it to store their last frames, and the list
    // is complete only once the connection is gone.
    EXPECT_TRUE(acceptor_.wait_all_closed()) << "the client held the connection";
    std::lock_guard lock(mutex_);
    return frames_;
  }

 private:
  void serve(int fd) {
    std::optional<std::string> input = testing::read_upgrade_request(fd);
    if (!input) return;
    const std::string head = testing::switching_answer(*input);
    // Bytes behind the blank line already belong to client frames, so they are kept and handed to
    // the reader.
    input->erase(0, input->find("\r\n\r\n") + 4);
    ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    // Reads while the script is still being sent. Without it, a client writing pongs to a flood
    // and a peer writing pings could each wait for the other to read.
    std::thread reader([&] { read_frames(fd, std::move(*input)); });
    for (std::size_t at = 0; at < wire_.size();) {
      // Up to 9 bytes or up to 20000, at about even odds. The small pieces cut through frame
      // headers and characters, the large ones bring many frames at once.
      const std::size_t size = std::min<std::size_t>(wire_.size() - at, 1 + rng_() % (rng_() % 2 ? 9 : 20000));
      // A failed send just stops the script: after a fault the client may drop the connection with
      // bytes still to come.
      if (::send(fd, wire_.data() + at, size, MSG_NOSIGNAL) <= 0) break;
      at += size;
      if (rng_() % 8 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Closes the sending side only, so the client sees the end of the stream while its own frames
    // can still be read.
    if (ends_stream_) ::shutdown(fd, SHUT_WR);
    // The reader uses locals of this function and returns when the client closes, so this also
    // holds the connection open until then.
    reader.join();
  }

  void read_frames(int fd, std::string input) {
    char buffer[4096];
    for (;;) {
      // Takes every complete frame out of the input before receiving again, as one recv can bring
      // several frames or part of one.
      while (true) {
        if (input.size() >= 2) {
          const auto b1 = static_cast<unsigned char>(input[1]);
          std::size_t header = 2;
          std::uint64_t length = b1 & 0x7F;
          if (length == 126 && input.size() >= 4) {
            length = (static_cast<unsigned char>(input[2]) << 8) | static_cast<unsigned char>(input[3]);
            header = 4;
          } else if (length == 127 && input.size() >= 10) {
            length = 0;
            for (int i = 2; i < 10; ++i) length = (length << 8) | static_cast<unsigned char>(input[i]);
            header = 10;
          } else if (length >= 126) {
            // Marks a header whose longer length field has not fully arrived; the frame is tried
            // again after the next recv.
            length = ~0ull;
          }
          const bool masked = (b1 & 0x80) != 0;
          const std::size_t mask_size = masked ? 4 : 0;
          if (length != ~0ull && input.size() >= header + mask_size + length) {
            std::string payload = input.substr(header + mask_size, length);
            // Undoes the mask by XOR with its four bytes in turn; byte 5 of the payload uses mask
            // byte 1.
            for (std::size_t i = 0; masked && i < payload.size(); ++i) payload[i] ^= input[header + i % 4];
            std::lock_guard lock(mutex_);
            frames_.push_back({input[0] & 0x0F, masked, std::move(payload)});
            input.erase(0, header + mask_size + length);
            continue;
          }
        }
        break;
      }
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      // The client closed or the connection failed. An unfinished frame left in the input is not
      // recorded.
      if (n <= 0) return;
      input.append(buffer, static_cast<std::size_t>(n));
    }
  }

  const std::string wire_;
  std::mt19937_64 rng_;
  const bool ends_stream_;
  std::mutex mutex_;
  std::vector<ClientFrame> frames_;
  orv::testing::LoopbackAcceptor acceptor_;  // last: its threads use everything above
};

// The WinHTTP functions the test calls, looked up by name in the module the loader provides
// instead of being linked.
struct Entries {
  PFN_WinHttpOpen open;
  PFN_WinHttpConnect connect;
  PFN_WinHttpOpenRequest open_request;
  PFN_WinHttpSetOption set_option;
  PFN_WinHttpSendRequest send;
  PFN_WinHttpReceiveResponse receive;
  PFN_WinHttpCloseHandle close;
  PFN_WinHttpSetStatusCallback set_callback;
  PFN_WinHttpWebSocketCompleteUpgrade complete_upgrade;
  PFN_WinHttpWebSocketReceive websocket_receive;
  PFN_WinHttpWebSocketQueryCloseStatus query_close_status;

  static const Entries& get() {
    // Runs once, on first use; static initialisation makes later calls, also from callback
    // threads, share the same table.
    static const Entries entries = [] {
      Loader& loader = Loader::system();
      void* module = loader.LoadLibraryW(u"winhttp.dll");
      const auto entry = [&](const char* name) { return loader.GetProcAddress(module, name); };
      return Entries{reinterpret_cast<PFN_WinHttpOpen>(entry("WinHttpOpen")),
                     reinterpret_cast<PFN_WinHttpConnect>(entry("WinHttpConnect")),
                     reinterpret_cast<PFN_WinHttpOpenRequest>(entry("WinHttpOpenRequest")),
                     reinterpret_cast<PFN_WinHttpSetOption>(entry("WinHttpSetOption")),
                     reinterpret_cast<PFN_WinHttpSendRequest>(entry("WinHttpSendRequest")),
                     reinterpret_cast<PFN_WinHttpReceiveResponse>(entry("WinHttpReceiveResponse")),
                     reinterpret_cast<PFN_WinHttpCloseHandle>(entry("WinHttpCloseHandle")),
                     reinterpret_cast<PFN_WinHttpSetStatusCallback>(entry("WinHttpSetStatusCallback")),
                     reinterpret_cast<PFN_WinHttpWebSocketCompleteUpgrade>(entry("WinHttpWebSocketCompleteUpgrade")),
                     reinterpret_cast<PFN_WinHttpWebSocketReceive>(entry("WinHttpWebSocketReceive")),
                     reinterpret_cast<PFN_WinHttpWebSocketQueryCloseStatus>(
                         entry("WinHttpWebSocketQueryCloseStatus"))};
    }();
    return entries;
  }
};

// Receives into buffers of random sizes until the peer's close or an error,
// keeping every piece with its type.
struct Receiver {
  // Guards the fields below, which the callback and the waiting test thread share.
  std::mutex mutex;
  std::condition_variable changed;
  HINTERNET request = nullptr;
  HINTERNET socket = nullptr;
  bool upgraded = false;
  bool ended = false;
  // Closing notices seen, one for each handle; run_seed waits for four before the receiver goes
  // away.
  int closings = 0;
  DWORD error = 0;
  std::vector<std::pair<std::string, WINHTTP_WEB_SOCKET_BUFFER_TYPE>> pieces;
  // As large as the biggest capacity drawn. One receive is outstanding at a time, so a single
  // buffer is enough.
  std::vector<char> buffer = std::vector<char>(8192);
  std::mt19937_64 sizes;

  // The callback finds its receiver here rather than through the context value, so only one run
  // can be active at a time.
  static Receiver* current;
  static void callback(HINTERNET handle, DWORD_PTR, DWORD status, void* info, DWORD) {
    current->on_notice(handle, status, info);
  }

  // Called with the lock held.
  void receive_next() {
    const DWORD capacities[] = {1, 2, 3, 7, 125, 4096, 8192};
    const DWORD capacity = capacities[sizes() % std::size(capacities)];
    // The byte count and type pointers are null because the session is asynchronous: both arrive
    // with the read notice. The buffer must stay untouched until then.
    const DWORD refused = Entries::get().websocket_receive(socket, buffer.data(), capacity, nullptr, nullptr);
    // A receive refused at once is recorded as the end, so the waiting thread does not sit out its
    // timeout.
    if (refused) {
      error = refused;
      ended = true;
    }
  }

  void on_notice(HINTERNET handle, DWORD status, void* info) {
    const Entries& api = Entries::get();
    if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) {
      // Under the lock: the waiter may let the receiver go once it sees the last.
      std::lock_guard lock(mutex);
      ++closings;
      changed.notify_all();
      return;
    }
    if (handle == request) {
      // Called before the lock is taken, so a notice raised from within this call could still lock
      // the mutex.
      if (status == WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE) api.receive(request, nullptr);
      std::lock_guard lock(mutex);
      if (status == WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE) upgraded = true;
      if (status == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR) {
        error = static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError;
        ended = true;
      }
      changed.notify_all();
      return;
    }
    std::lock_guard lock(mutex);
    // Ignores notices for other handles and whatever arrives after the end, so a late error cannot
    // replace the result.
    if (handle != socket || ended) return;
    if (status == WINHTTP_CALLBACK_STATUS_READ_COMPLETE) {
      const auto* read = static_cast<WINHTTP_WEB_SOCKET_STATUS*>(info);
      // Copies the bytes out before the next receive reuses the buffer.
      pieces.emplace_back(std::string(buffer.data(), read->dwBytesTransferred), read->eBufferType);
      if (read->eBufferType == WINHTTP_WEB_SOCKET_CLOSE_BUFFER_TYPE) ended = true;
      else receive_next();
    } else if (status == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR) {
      error = static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError;
      ended = true;
    }
    changed.notify_all();
  }

  // The condition is evaluated with the mutex held and so must not lock it. Returns false when 20
  // seconds pass without it becoming true.
  bool wait(const auto& done) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(20), [&] { return done(); });
  }
};
Receiver* Receiver::current = nullptr;

// Prints bytes in hex for the failure trace, cutting after 200 so that a large script stays
// readable.
std::string shown(std::string_view bytes) {
  std::string out;
  for (const char c : bytes.substr(0, 200)) out += fmt::format("{:02x}", static_cast<unsigned char>(c));
  if (bytes.size() > 200) out += fmt::format("... ({} bytes)", bytes.size());
  return out;
}

// Runs one script from upgrade to closed handles, then compares the pieces, the way it ended and
// the client's frames with what the script allows.
void run_seed(std::uint64_t seed) {
  Generator generator(seed);
  const Script script = generator.next();
  SCOPED_TRACE(fmt::format("seed {}: {}\n{}", seed, script.what, shown(script.wire)));
  // The peer ends the stream itself only when nothing in the script gives the client a reason to
  // finish.
  const bool ends_stream = !script.broken && !script.close;
  ScriptedPeer peer(script.wire, seed, ends_stream);
  const Entries& api = Entries::get();
  Receiver receiver;
  receiver.sizes.seed(seed);
  // Set before the callback is registered, since each notice goes through this pointer.
  Receiver::current = &receiver;
  HINTERNET session = api.open(u"test", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, nullptr, nullptr, WINHTTP_FLAG_ASYNC);
  api.set_callback(session, Receiver::callback, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0);
  HINTERNET connection = api.connect(session, u"127.0.0.1", peer.port(), 0);
  HINTERNET request = api.open_request(connection, u"GET", u"/", nullptr, nullptr, nullptr, 0);
  receiver.request = request;
  ASSERT_TRUE(api.set_option(request, WINHTTP_OPTION_UPGRADE_TO_WEB_SOCKET, nullptr, 0));
  ASSERT_TRUE(api.send(request, nullptr, 0, nullptr, 0, 0, 1));
  // Waits for either outcome, so a failed upgrade is reported with its error instead of as a
  // timeout.
  ASSERT_TRUE(receiver.wait([&] { return receiver.upgraded || receiver.ended; }));
  ASSERT_TRUE(receiver.upgraded) << "the upgrade failed with " << receiver.error;
  {
    // Held until the new handle is stored and the first receive is under way; a notice for that
    // handle then waits and finds it known.
    std::lock_guard lock(receiver.mutex);
    receiver.socket = api.complete_upgrade(request, 2);
    ASSERT_TRUE(receiver.socket);
    receiver.receive_next();
  }
  // The request has done its part once the upgrade is complete; the receives go on through the
  // WebSocket handle.
  api.close(request);
  ASSERT_TRUE(receiver.wait([&] { return receiver.ended; })) << "the receives did not end after " << [&] {
    std::lock_guard lock(receiver.mutex);
    std::string pieces;
    for (const auto& [bytes, type] : receiver.pieces) pieces += fmt::format(" {}:{}", bytes.size(), static_cast<int>(type));
    return pieces;
  }();

  // The pieces, put back together into messages.
  std::vector<Message> whole;
  // Still filled after the loop when the sequence ended in the middle of a message.
  std::optional<Message> partial;
  bool closed = false;
  {
    std::lock_guard lock(receiver.mutex);
    for (const auto& [bytes, type] : receiver.pieces) {
      ASSERT_FALSE(closed) << "a piece after the close";
      if (type == WINHTTP_WEB_SOCKET_CLOSE_BUFFER_TYPE) {
        closed = true;
        continue;
      }
      const bool text = type == WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE ||
                        type == WINHTTP_WEB_SOCKET_UTF8_FRAGMENT_BUFFER_TYPE;
      // The first piece fixes the type and the later ones must agree.
      if (!partial) partial = Message{text, ""};
      ASSERT_EQ(partial->text, text) << "a message changed its type";
      partial->data += bytes;
      // A message type marks the last piece, a fragment type says more follows. Five bytes read
      // two at a time could come as two fragments and a final message piece of one byte.
      if (type == WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE || type == WINHTTP_WEB_SOCKET_BINARY_MESSAGE_BUFFER_TYPE) {
        whole.push_back(std::move(*partial));
        partial.reset();
      }
    }
  }
  // Must hold before the loop, which uses the same index for both lists.
  ASSERT_EQ(whole.size(), script.messages.size());
  for (std::size_t i = 0; i < whole.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(whole[i].text, script.messages[i].text);
    EXPECT_TRUE(whole[i].data == script.messages[i].data)
        << whole[i].data.size() << " bytes of " << script.messages[i].data.size();
  }
  if (script.broken) {
    EXPECT_NE(receiver.error, 0u);
    EXPECT_FALSE(closed);
    if (partial) {
      EXPECT_EQ(partial->text, script.broken->text);
      // A caller may have seen the start of the broken message, but no byte past the break, and
      // what it saw must match what was sent.
      EXPECT_LE(partial->data.size(), script.broken_at);
      EXPECT_TRUE(script.broken->data.starts_with(partial->data));
    }
  } else if (script.close) {
    EXPECT_EQ(receiver.error, 0u);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(partial);
    USHORT status = 0;
    char reason[128] = {};
    DWORD consumed = 0;
    // The buffer of 128 bytes has room for the longest possible reason, 123. The consumed count
    // gives its length.
    EXPECT_EQ(api.query_close_status(receiver.socket, &status, reason, sizeof reason, &consumed), 0u);
    EXPECT_EQ(status, script.close->first);
    EXPECT_EQ(std::string(reason, consumed), script.close->second);
  } else {
    // A stream that ends without a close frame counts as an error, even though all messages before
    // it arrived whole.
    EXPECT_EQ(receiver.error, ERROR_WINHTTP_CONNECTION_ERROR);
    EXPECT_FALSE(partial);
  }
  api.close(receiver.socket);
  api.close(connection);
  api.close(session);
  // Session, connection, request and WebSocket each report their closing. The receiver is a local,
  // so no notice may still be due when this function returns.
  ASSERT_TRUE(receiver.wait([&] { return receiver.closings == 4; })) << "a handle did not close";
  const std::vector<ClientFrame> frames = peer.frames();
  std::optional<USHORT> client_close;
  for (const ClientFrame& frame : frames) {
    EXPECT_TRUE(frame.masked) << "an unmasked frame of opcode " << frame.opcode;
    if (frame.opcode == 10) {
      EXPECT_TRUE(script.pings.contains(frame.payload)) << "a pong for no ping: " << frame.payload;
    }
    // Takes the first close frame that carries a status; a shorter payload has none to read.
    if (frame.opcode == 8 && frame.payload.size() >= 2 && !client_close) {
      client_close = static_cast<USHORT>((static_cast<unsigned char>(frame.payload[0]) << 8) |
                                         static_cast<unsigned char>(frame.payload[1]));
    }
  }
  if (script.failure_status) {
    // A client that sent no status leaves the value empty, which fails this comparison as well.
    EXPECT_EQ(client_close, script.failure_status) << "the peer was not told why it was dropped";
  }
  // Waits for the client's connection threads to finish before the receiver pointer is cleared and
  // the next seed starts.
  EXPECT_EQ(testing::ModuleControls::get().wait_connection_threads(0, std::chrono::seconds(20)), 0);
  Receiver::current = nullptr;
}

TEST(WebSocketFrameModel, RandomFrameSequencesArriveWholeOrEndAtTheirFirstFault) {
  // The result of this first call is dropped; only what is reported after the seeds have run has
  // to be empty.
  testing::ModuleControls::get().take_misuse();
  orv::testing::for_each_model_seed(1, 150, [&](std::uint64_t seed) { run_seed(seed); });
  EXPECT_EQ(testing::ModuleControls::get().take_misuse(), "");
}

}  // namespace
}  // namespace orv_winhttp::websocket_model
