// The platform's error code for a transfer the engine finished, from the
// engine's result and, for certificate failures, the peer check's verdict.

#include <openssl/x509_vfy.h>

#include "handles.hpp"

namespace orv_winhttp_module {

// Shared by map_transfer_result and the WebSocket's start_tls, so both kinds of connection report
// a bad certificate alike. start_tls calls it only with a verdict other than X509_V_OK.
DWORD certificate_code(long verify_result) {
  switch (verify_result) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
      return ERROR_WINHTTP_SECURE_CERT_DATE_INVALID;
    // The engine checks the name itself after an otherwise valid chain and
    // then reports the verdict as unspecified.
    case X509_V_OK:
    case X509_V_ERR_UNSPECIFIED:
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
      return ERROR_WINHTTP_SECURE_CERT_CN_INVALID;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
      return ERROR_WINHTTP_SECURE_INVALID_CA;
    case X509_V_ERR_CERT_REVOKED:
    // A revocation list that cannot be had is reported just like a certificate found revoked.
    case X509_V_ERR_UNABLE_TO_GET_CRL:
      return ERROR_WINHTTP_SECURE_CERT_REV_FAILED;
    default:
      return ERROR_WINHTTP_SECURE_FAILURE;
  }
}

// The checks run from the most telling to the least: success, then a missing client certificate,
// then the engine's own code. verify_result counts only for CURLE_PEER_FAILED_VERIFICATION.
DWORD map_transfer_result(CURLcode code, long verify_result, bool certificate_asked_without_one) {
  // This comes before the certificate check because a server may ask for a certificate and still
  // serve a client without one.
  if (code == CURLE_OK) return 0;
  // A server that insists on a client certificate ends the handshake (or,
  // in TLS 1.3, the first read) once it sees there is none.
  if (certificate_asked_without_one &&
      (code == CURLE_SSL_CONNECT_ERROR || code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR ||
       code == CURLE_GOT_NOTHING || code == CURLE_SSL_CLIENTCERT)) {
    // Has to precede the switch, which would report the same CURLE_RECV_ERROR as a plain
    // connection error and hide that a certificate was wanted.
    return ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED;
  }
  switch (code) {
    case CURLE_URL_MALFORMAT:
      return ERROR_WINHTTP_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return ERROR_WINHTTP_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
      return ERROR_WINHTTP_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
      return ERROR_WINHTTP_TIMEOUT;
    case CURLE_ABORTED_BY_CALLBACK:
      return ERROR_WINHTTP_OPERATION_CANCELLED;
    case CURLE_PEER_FAILED_VERIFICATION:
      return certificate_code(verify_result);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_INITFAILED:
      return ERROR_WINHTTP_SECURE_CHANNEL_ERROR;
    case CURLE_SSL_CLIENTCERT:
      return ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED;
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return ERROR_WINHTTP_SECURE_FAILURE;
    // Every address the engine is given is http or https: an unsupported
    // protocol is a reply in none it speaks (no status line, HTTP/0.9).
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_BAD_CONTENT_ENCODING:
      return ERROR_WINHTTP_INVALID_SERVER_RESPONSE;
    case CURLE_OUT_OF_MEMORY:
      return ERROR_NOT_ENOUGH_MEMORY;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
      return ERROR_WINHTTP_CONNECTION_ERROR;
    default:
      return ERROR_WINHTTP_INTERNAL_ERROR;
  }
}

// Takes chunked bytes cut at any point, even inside a size line, since the state, digit count and
// bytes left carry over between calls. "4\r\nWiki\r\n0\r\n\r\n" appends "Wiki" and ends in Done.
// True means only that the framing has held so far, not that the body is complete; on false,
// payload may already hold data from this call.
bool ChunkDecoder::feed(const std::uint8_t* bytes, std::size_t length, std::string& payload) {
  for (std::size_t i = 0; i < length;) {
    const std::uint8_t c = bytes[i];
    switch (state_) {
      case State::Size: {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (digit >= 0) {
          // Sixteen hex digits fill 64 bits, so a seventeenth is refused before it can overflow
          // the size; leading zeros count too.
          if (++digits_ > 16) return false;
          // "1A" builds up as 1, then 1 * 16 + 10 = 26.
          remaining_ = remaining_ * 16 + static_cast<unsigned>(digit);
        } else if (c == '\r' && digits_ > 0) {
          state_ = State::SizeLf;
        } else {
          return false;
        }
        ++i;
        break;
      }
      case State::SizeLf:
        if (c != '\n') return false;
        // The digit count starts over for the next size line. remaining_ needs no reset, as Data
        // counts it down to 0 before another size is read.
        digits_ = 0;
        // A size of 0 marks the last chunk, so Data is entered only with bytes still to come and
        // each pass through it moves i forward.
        state_ = remaining_ == 0 ? State::LastCr : State::Data;
        ++i;
        break;
      case State::Data: {
        // Bounded by both the chunk and this call's bytes: with 10 left and 4 at hand it takes 4
        // and stays in Data for the next call.
        const std::size_t n = static_cast<std::size_t>(
            std::min<std::uint64_t>(remaining_, length - i));
        payload.append(reinterpret_cast<const char*>(bytes + i), n);
        remaining_ -= n;
        i += n;
        if (remaining_ == 0) state_ = State::DataCr;
        break;
      }
      case State::DataCr:
      case State::LastCr:
        if (c != '\r') return false;
        // The CR and LF after a chunk's data and those that end the body are checked alike; the
        // separate states remember whether another size line or the end follows.
        state_ = state_ == State::DataCr ? State::DataLf : State::LastLf;
        ++i;
        break;
      case State::DataLf:
      case State::LastLf:
        if (c != '\n') return false;
        state_ = state_ == State::DataLf ? State::Size : State::Done;
        ++i;
        break;
      case State::Done:
        // Reached only when a byte follows the end of the body; input that stops exactly there
        // still returns true.
        return false;
    }
  }
  return true;
}

}  // namespace orv_winhttp_module
