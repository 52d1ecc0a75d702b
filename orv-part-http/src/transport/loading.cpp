// Loading the platform's HTTP and certificate-store libraries, opening the
// transport's session and reading the client identity.

#include <fmt/format.h>

#include <limits>

#include "transport/winhttp_api.hpp"

namespace orv_part_http::transport {

namespace {
// Looks up one export and casts its address to the entry's own function type. The entry is written
// even when the export is missing, so a failed lookup leaves null there, and the result lets
// callers chain lookups with && and stop at the first gap.
template <typename Entry>
bool resolve(orv_winhttp::Loader& loader, void* library, const char* name, Entry& entry) {
  entry = reinterpret_cast<Entry>(loader.GetProcAddress(library, name));
  return entry != nullptr;
}
}  // namespace

// Fills the table in two independent groups, WebSocket calls and plain HTTP calls, so that a
// system without the WebSocket exports can still make ordinary requests. Failure is reported only
// through null entries, never through an error value.
WinHttpFunctions load_winhttp_functions(orv_winhttp::Loader& loader) {
  WinHttpFunctions table;
  void* library = loader.LoadLibraryW(u"winhttp.dll");
  if (!library) return table;
  WinHttpFunctions& t = table;
  if (!(resolve(loader, library, "WinHttpWebSocketCompleteUpgrade", t.WinHttpWebSocketCompleteUpgrade) &&
        resolve(loader, library, "WinHttpWebSocketSend", t.WinHttpWebSocketSend) &&
        resolve(loader, library, "WinHttpWebSocketReceive", t.WinHttpWebSocketReceive) &&
        resolve(loader, library, "WinHttpWebSocketClose", t.WinHttpWebSocketClose) &&
        resolve(loader, library, "WinHttpWebSocketQueryCloseStatus", t.WinHttpWebSocketQueryCloseStatus))) {
    // One null entry stands for the whole group. If WinHttpWebSocketReceive were missing,
    // CompleteUpgrade and Send would already hold addresses and the last two would not have been
    // looked up; clearing the first marks the group as unusable.
    t.WinHttpWebSocketCompleteUpgrade = nullptr;
  }
  if (!(resolve(loader, library, "WinHttpOpen", t.WinHttpOpen) &&
        resolve(loader, library, "WinHttpConnect", t.WinHttpConnect) &&
        resolve(loader, library, "WinHttpOpenRequest", t.WinHttpOpenRequest) &&
        resolve(loader, library, "WinHttpSetTimeouts", t.WinHttpSetTimeouts) &&
        resolve(loader, library, "WinHttpSetOption", t.WinHttpSetOption) &&
        resolve(loader, library, "WinHttpQueryOption", t.WinHttpQueryOption) &&
        resolve(loader, library, "WinHttpAddRequestHeaders", t.WinHttpAddRequestHeaders) &&
        resolve(loader, library, "WinHttpSendRequest", t.WinHttpSendRequest) &&
        resolve(loader, library, "WinHttpWriteData", t.WinHttpWriteData) &&
        resolve(loader, library, "WinHttpReceiveResponse", t.WinHttpReceiveResponse) &&
        resolve(loader, library, "WinHttpQueryHeaders", t.WinHttpQueryHeaders) &&
        resolve(loader, library, "WinHttpReadData", t.WinHttpReadData) &&
        resolve(loader, library, "WinHttpCloseHandle", t.WinHttpCloseHandle) &&
        resolve(loader, library, "WinHttpSetStatusCallback", t.WinHttpSetStatusCallback))) {
    // Same rule for the plain HTTP calls: WinHttpOpen is the first one needed, and entries
    // resolved before the gap keep their addresses, so they must not be tested on their own.
    t.WinHttpOpen = nullptr;
  }
  return table;
}

CertFunctions load_cert_functions(orv_winhttp::Loader& loader) {
  CertFunctions table;
  void* library = loader.LoadLibraryW(u"crypt32.dll");
  if (!library) return table;
  if (!(resolve(loader, library, "PFXImportCertStore", table.PFXImportCertStore) &&
        resolve(loader, library, "CertFindCertificateInStore", table.CertFindCertificateInStore) &&
        resolve(loader, library, "CertFreeCertificateContext", table.CertFreeCertificateContext) &&
        resolve(loader, library, "CertCloseStore", table.CertCloseStore))) {
    table.PFXImportCertStore = nullptr;
  }
  return table;
}

// Loaded on the first call, which the language makes safe between threads, and kept until the
// process ends. A failed load is kept too and is not tried again.
const WinHttpFunctions& winhttp_functions() {
  static const WinHttpFunctions table = load_winhttp_functions(orv_winhttp::Loader::system());
  return table;
}

const CertFunctions& cert_functions() {
  static const CertFunctions table = load_cert_functions(orv_winhttp::Loader::system());
  return table;
}

std::expected<std::shared_ptr<WinHttpSession>, HttpError> open_session(
    const WinHttpFunctions& functions, const client::TransportSettings& settings) {
  if (!functions.present()) return std::unexpected(HttpError::unsupported());
  const std::u16string agent = to_wide("orv-part-http");
  // The asynchronous flag makes operations on this session's handles report through the status
  // callback, which is why the callback is installed before the session is given out.
  HINTERNET handle = functions.WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, nullptr,
                                           nullptr, WINHTTP_FLAG_ASYNC);
  if (!handle) return std::unexpected(last_winhttp_error());
  auto session = std::make_shared<WinHttpSession>(functions, handle);
  // The call returns the previous callback, which is null for a new handle, so null means success
  // here and only the invalid marker means failure. Request handles made later from the session
  // inherit the callback.
  if (functions.WinHttpSetStatusCallback(handle, status_callback, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS,
                                         0) == WINHTTP_INVALID_STATUS_CALLBACK) {
    // Read before the session is released, since calls made during the release could replace the
    // thread's last error.
    HttpError error = last_winhttp_error();
    session.reset();
    return std::unexpected(std::move(error));
  }
  set_dword_option(functions, handle, WINHTTP_OPTION_ENABLE_HTTP_PROTOCOL, WINHTTP_PROTOCOL_FLAG_HTTP2);
  if (settings.max_connections_per_host) {
    // A limit of 0 is raised to 1, while 6 stays 6; with no limit set, WinHTTP's own default
    // applies.
    const DWORD n = *settings.max_connections_per_host == 0 ? 1 : *settings.max_connections_per_host;
    set_dword_option(functions, handle, WINHTTP_OPTION_MAX_CONNS_PER_SERVER, n);
    set_dword_option(functions, handle, WINHTTP_OPTION_MAX_CONNS_PER_1_0_SERVER, n);
  }
  return session;
}

std::expected<std::shared_ptr<ClientCertificate>, HttpError> read_identity(
    const CertFunctions& functions, const client::ClientIdentity& identity) {
  if (!functions.present()) return std::unexpected(HttpError::unsupported());
  const std::size_t size = identity.pkcs12 ? identity.pkcs12->size() : 0;
  // The blob's length field is a DWORD: without this check a block of 4294967296 bytes would be
  // cast to length 0.
  if (size > std::numeric_limits<DWORD>::max()) {
    return std::unexpected(HttpError::tls("the client identity is too large"));
  }
  // The blob only borrows the identity's bytes, so they must stay alive through both import
  // attempts. The cast is needed because the field is not const, though the import just reads it.
  CRYPT_DATA_BLOB blob{static_cast<DWORD>(size),
                       size ? const_cast<BYTE*>(identity.pkcs12->data()) : nullptr};
  const std::u16string password = to_wide(identity.password);
  HCERTSTORE store = functions.PFXImportCertStore(&blob, password.c_str(), PKCS12_NO_PERSIST_KEY);
  // A block written without a password opens only with none at all.
  if (!store && identity.password.empty()) {
    store = functions.PFXImportCertStore(&blob, nullptr, PKCS12_NO_PERSIST_KEY);
  }
  if (!store) {
    return std::unexpected(HttpError::tls(
        fmt::format("the client identity could not be read ({})", orv_winhttp::GetLastError())));
  }
  constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
  // A PKCS#12 block often carries issuer certificates as well, so the one with a private key is
  // preferred: that key is what proves the client's identity in the handshake.
  PCCERT_CONTEXT context =
      functions.CertFindCertificateInStore(store, kEncoding, 0, CERT_FIND_HAS_PRIVATE_KEY, nullptr, nullptr);
  if (!context) {
    context = functions.CertFindCertificateInStore(store, kEncoding, 0, CERT_FIND_ANY, nullptr, nullptr);
  }
  if (!context) {
    // No ClientCertificate exists yet to hold the store, so this path closes it itself.
    functions.CertCloseStore(store, 0);
    return std::unexpected(HttpError::tls("the client identity holds no certificate"));
  }
  return std::make_shared<ClientCertificate>(functions, store, context);
}

}  // namespace orv_part_http::transport
