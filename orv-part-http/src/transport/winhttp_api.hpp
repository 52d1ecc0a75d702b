#pragma once
// What the platform transport needs of the platform's HTTP library: the two
// function tables loaded at run time, the shared session and client
// identity, URL splitting, request opening with the transport's fixed
// options, callback contexts and the error table.

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "orv/http/client/config.hpp"
#include "orv/http/client/error.hpp"
#include "orv/http/client/headers.hpp"
#include "orv/winhttp/loader.hpp"
#include "orv/winhttp/orv_winhttp.h"
#include "orv/winhttp/wide_text.hpp"

namespace orv_part_http::transport {

using client::Duration;
using client::HeaderList;
using client::HttpError;

struct WinHttpFunctions {
  PFN_WinHttpOpen WinHttpOpen = nullptr;
  PFN_WinHttpConnect WinHttpConnect = nullptr;
  PFN_WinHttpOpenRequest WinHttpOpenRequest = nullptr;
  PFN_WinHttpSetTimeouts WinHttpSetTimeouts = nullptr;
  PFN_WinHttpSetOption WinHttpSetOption = nullptr;
  PFN_WinHttpQueryOption WinHttpQueryOption = nullptr;
  PFN_WinHttpAddRequestHeaders WinHttpAddRequestHeaders = nullptr;
  PFN_WinHttpSendRequest WinHttpSendRequest = nullptr;
  PFN_WinHttpWriteData WinHttpWriteData = nullptr;
  PFN_WinHttpReceiveResponse WinHttpReceiveResponse = nullptr;
  PFN_WinHttpQueryHeaders WinHttpQueryHeaders = nullptr;
  PFN_WinHttpReadData WinHttpReadData = nullptr;
  PFN_WinHttpCloseHandle WinHttpCloseHandle = nullptr;
  PFN_WinHttpSetStatusCallback WinHttpSetStatusCallback = nullptr;
  PFN_WinHttpWebSocketCompleteUpgrade WinHttpWebSocketCompleteUpgrade = nullptr;
  PFN_WinHttpWebSocketSend WinHttpWebSocketSend = nullptr;
  PFN_WinHttpWebSocketReceive WinHttpWebSocketReceive = nullptr;
  PFN_WinHttpWebSocketClose WinHttpWebSocketClose = nullptr;
  PFN_WinHttpWebSocketQueryCloseStatus WinHttpWebSocketQueryCloseStatus = nullptr;

  // All fourteen core entries are set when this one is.
  bool present() const { return WinHttpOpen != nullptr; }
  // All five WebSocket entries are set when this one is.
  bool websocket_present() const { return WinHttpWebSocketCompleteUpgrade != nullptr; }
};

struct CertFunctions {
  PFN_PFXImportCertStore PFXImportCertStore = nullptr;
  PFN_CertFindCertificateInStore CertFindCertificateInStore = nullptr;
  PFN_CertFreeCertificateContext CertFreeCertificateContext = nullptr;
  PFN_CertCloseStore CertCloseStore = nullptr;

  bool present() const { return PFXImportCertStore != nullptr; }
};

// Loads the tables through `loader`; an absent library or a missing name
// leaves the table (or its WebSocket group) absent, silently.
WinHttpFunctions load_winhttp_functions(orv_winhttp::Loader& loader);
CertFunctions load_cert_functions(orv_winhttp::Loader& loader);
// The process's tables, loaded once on first use.
const WinHttpFunctions& winhttp_functions();
const CertFunctions& cert_functions();

// The asynchronous session; its handle is closed with the last reference.
class WinHttpSession {
 public:
  WinHttpSession(const WinHttpFunctions& functions, HINTERNET handle)
      : functions_(functions), handle_(handle) {}
  ~WinHttpSession() { functions_.WinHttpCloseHandle(handle_); }
  WinHttpSession(const WinHttpSession&) = delete;
  WinHttpSession& operator=(const WinHttpSession&) = delete;

  const WinHttpFunctions& functions() const { return functions_; }
  HINTERNET handle() const { return handle_; }

 private:
  const WinHttpFunctions functions_;
  HINTERNET handle_;
};

// The client identity as a certificate of an in-memory store; both are
// released with the last reference.
class ClientCertificate {
 public:
  ClientCertificate(const CertFunctions& functions, HCERTSTORE store, PCCERT_CONTEXT context)
      : functions_(functions), store_(store), context_(context) {}
  ~ClientCertificate() {
    functions_.CertFreeCertificateContext(context_);
    functions_.CertCloseStore(store_, 0);
  }
  ClientCertificate(const ClientCertificate&) = delete;
  ClientCertificate& operator=(const ClientCertificate&) = delete;

  PCCERT_CONTEXT context() const { return context_; }

 private:
  const CertFunctions functions_;
  HCERTSTORE store_;
  PCCERT_CONTEXT context_;
};

// The session of a new transport: Unsupported without the library, else the
// mapped error of a failed open or callback installation.
std::expected<std::shared_ptr<WinHttpSession>, HttpError> open_session(
    const WinHttpFunctions& functions, const client::TransportSettings& settings);
// The identity of the settings, when they carry one.
std::expected<std::shared_ptr<ClientCertificate>, HttpError> read_identity(
    const CertFunctions& functions, const client::ClientIdentity& identity);

// The session's status callback (every handle of the session reports here).
void status_callback(HINTERNET handle, DWORD_PTR context, DWORD status, void* information,
                     DWORD information_length);

struct SplitUrl {
  bool secure = false;
  std::string host;
  std::uint16_t port = 0;
  std::string path;  // begins with "/", query kept, fragment removed
};
std::expected<SplitUrl, HttpError> split_url(std::string_view url);

// Milliseconds for the four time-outs, within [1, 2147483647].
int timeout_milliseconds(Duration timeout);

// Sets a DWORD-valued option of `handle`; false when the platform refused it.
bool set_dword_option(const WinHttpFunctions& functions, HINTERNET handle, DWORD option, DWORD value);

HttpError map_winhttp_error(DWORD code);
// The mapped error of the calling thread's last error.
HttpError last_winhttp_error();

struct OpenedRequest {
  HINTERNET connection = nullptr;
  HINTERNET request = nullptr;
};
std::expected<OpenedRequest, HttpError> open_request(const WinHttpSession& session,
                                                     const ClientCertificate* identity,
                                                     std::string_view method, std::string_view url,
                                                     const HeaderList& headers, Duration timeout);

class WinHttpRequest;
class WinHttpWebSocket;

// The context value of one handle: its kind and one reference to the state
// it reports for. Freed when the handle reports its closing.
struct CallbackContext {
  enum class Kind : std::uint8_t { Request = 0, Upgrade = 1, Socket = 2 };
  Kind kind = Kind::Request;
  std::shared_ptr<WinHttpRequest> request;
  std::shared_ptr<WinHttpWebSocket> websocket;
};
std::expected<CallbackContext*, HttpError> set_context(const WinHttpFunctions& functions,
                                                       HINTERNET handle, CallbackContext context);

using orv_winhttp::from_wide;
using orv_winhttp::to_wide;

// A response head as read from a request handle.
struct ResponseHead {
  std::uint16_t status = 0;
  HeaderList headers;
};
std::expected<ResponseHead, HttpError> query_head(const WinHttpFunctions& functions, HINTERNET request);
// Name and value pairs of a raw header text, in order (status line skipped).
HeaderList parse_header_text(std::string_view text);

}  // namespace orv_part_http::transport
