/* The asynchronous HTTP and certificate-store interface the HTTP client's
 * platform transport calls. Two shared modules implement it ("winhttp" and
 * "crypt32", loaded at run time through orv/winhttp/loader.hpp); this header
 * declares only what the transport uses. Error codes are the platform's
 * published numbers; option, flag and status values are our own (status
 * values are distinct single bits). */
#ifndef ORV_WINHTTP_H
#define ORV_WINHTTP_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
/* Sixteen bits wide in both languages, so the layout of texts passed across the interface is the
   same. In C++ the distinct char16_t type lets u"..." literals be passed directly. */
typedef char16_t WCHAR;
#else
typedef uint16_t WCHAR;
#endif

/* Fixed at 32 bits, whatever width the platform gives long. Option buffers are compared with
   sizeof(DWORD), so passing a wider integer is refused. */
typedef uint32_t DWORD;
typedef uint16_t WORD;
typedef uint16_t USHORT;
typedef uint8_t BYTE;
typedef int BOOL;
/* As wide as a pointer, so a caller can pass an object's address as its context value. */
typedef uintptr_t DWORD_PTR;
/* Sessions, connections and requests all share this one untyped pointer, so the compiler cannot
   catch a mix-up. The module checks the kind of handle at run time. */
typedef void* HINTERNET;
typedef void* HCERTSTORE;

/* ---- status notifications ------------------------------------------------ */
#define WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE 0x00000001u
#define WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE 0x00000002u
#define WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE 0x00000004u
/* For a body read, a completion with 0 bytes means the body has ended. That is why WinHttpReadData
   refuses a buffer of length 0. */
#define WINHTTP_CALLBACK_STATUS_READ_COMPLETE 0x00000008u
/* Reports the length the caller passed to WinHttpWriteData, chunk framing included, not the number
   of payload bytes taken out of it. */
#define WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE 0x00000010u
#define WINHTTP_CALLBACK_STATUS_REQUEST_ERROR 0x00000020u
#define WINHTTP_CALLBACK_STATUS_CLOSE_COMPLETE 0x00000040u
#define WINHTTP_CALLBACK_STATUS_SHUTDOWN_COMPLETE 0x00000080u
#define WINHTTP_CALLBACK_STATUS_HANDLE_CREATED 0x00000100u
#define WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING 0x00000200u
#define WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS 0xffffffffu

typedef void (*WINHTTP_STATUS_CALLBACK)(HINTERNET handle, DWORD_PTR context, DWORD status,
                                        void* information, DWORD information_length);
/* A separate failure value is needed because WinHttpSetStatusCallback returns the previous
   callback, and a null one is a valid answer. */
#define WINHTTP_INVALID_STATUS_CALLBACK ((WINHTTP_STATUS_CALLBACK)(intptr_t)-1)

/* The information of WINHTTP_CALLBACK_STATUS_REQUEST_ERROR. */
typedef struct {
  DWORD_PTR dwResult; /* which call failed: WINHTTP_API_* */
  DWORD dwError;
} WINHTTP_ASYNC_RESULT;
#define WINHTTP_API_RECEIVE_RESPONSE 1u
#define WINHTTP_API_QUERY_DATA_AVAILABLE 2u
#define WINHTTP_API_READ_DATA 3u
#define WINHTTP_API_WRITE_DATA 4u
#define WINHTTP_API_SEND_REQUEST 5u
#define WINHTTP_API_WEBSOCKET_SEND 6u
#define WINHTTP_API_WEBSOCKET_RECEIVE 7u
#define WINHTTP_API_WEBSOCKET_CLOSE 8u

/* ---- session, connection and request ------------------------------------- */
#define WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY 4u
/* Required: WinHttpOpen returns null with ERROR_INVALID_PARAMETER when this bit is missing. */
#define WINHTTP_FLAG_ASYNC 0x10000000u
#define WINHTTP_FLAG_SECURE 0x00800000u
#define WINHTTP_IGNORE_REQUEST_TOTAL_LENGTH 0u
/* The module does not read the modifiers of WinHttpAddRequestHeaders. Lines are appended, so
   adding the same name twice keeps both lines. */
#define WINHTTP_ADDREQ_FLAG_ADD 0x20000000u

/* Accepted on each kind of handle, with a buffer of exactly sizeof(DWORD_PTR) bytes.
   WinHttpSendRequest overwrites the value with its own context argument. */
#define WINHTTP_OPTION_CONTEXT_VALUE 45u
/* The buffer is the CERT_CONTEXT itself, not a pointer to a pointer, and the length is
   sizeof(CERT_CONTEXT). A null buffer removes a certificate set earlier. */
#define WINHTTP_OPTION_CLIENT_CERT_CONTEXT 47u
#define WINHTTP_OPTION_REDIRECT_POLICY 88u
/* Session option; 0 is refused. This and the HTTP/1.0 variant write the same single limit, so
   whichever is set last counts. */
#define WINHTTP_OPTION_MAX_CONNS_PER_SERVER 73u
#define WINHTTP_OPTION_MAX_CONNS_PER_1_0_SERVER 74u
/* Bits add up over several calls on one request; a later call cannot clear a bit set before. */
#define WINHTTP_OPTION_DISABLE_FEATURE 63u
/* Its presence is the whole message: buffer and length are not read. Like the other request
   options, it must be set before the request is sent. */
#define WINHTTP_OPTION_UPGRADE_TO_WEB_SOCKET 114u
/* A bit mask set on the session. The module looks at the HTTP/2 bit alone, so a mask without it
   turns HTTP/2 off. */
#define WINHTTP_OPTION_ENABLE_HTTP_PROTOCOL 133u
/* Can be queried once the answer's headers are complete. The result is 0 when neither HTTP/2 nor
   HTTP/3 was used. */
#define WINHTTP_OPTION_HTTP_PROTOCOL_USED 134u

#define WINHTTP_OPTION_REDIRECT_POLICY_NEVER 0u
#define WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS 2u
#define WINHTTP_DISABLE_COOKIES 0x00000001u
#define WINHTTP_PROTOCOL_FLAG_HTTP2 0x1u
#define WINHTTP_PROTOCOL_FLAG_HTTP3 0x2u
#define WINHTTP_NO_CLIENT_CERT_CONTEXT NULL

/* The module answers this only together with WINHTTP_QUERY_FLAG_NUMBER, as 0x13 | 0x20000000 =
   0x20000013, and writes a DWORD. The bare level is refused. */
#define WINHTTP_QUERY_STATUS_CODE 19u
#define WINHTTP_QUERY_RAW_HEADERS_CRLF 22u
#define WINHTTP_QUERY_FLAG_NUMBER 0x20000000u

/* ---- error codes ------------------------------------------------------------ */
#define ERROR_INVALID_HANDLE 6u
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_INVALID_PARAMETER 87u
/* Not a final failure: the length argument then holds the number of bytes needed, and the call can
   be repeated with a buffer of that size. */
#define ERROR_INSUFFICIENT_BUFFER 122u
#define ERROR_MOD_NOT_FOUND 126u
#define ERROR_PROC_NOT_FOUND 127u
#define ERROR_INVALID_OPERATION 4317u
#define ERROR_WINHTTP_TIMEOUT 12002u
#define ERROR_WINHTTP_INTERNAL_ERROR 12004u
#define ERROR_WINHTTP_INVALID_URL 12005u
#define ERROR_WINHTTP_UNRECOGNIZED_SCHEME 12006u
#define ERROR_WINHTTP_NAME_NOT_RESOLVED 12007u
#define ERROR_WINHTTP_OPERATION_CANCELLED 12017u
#define ERROR_WINHTTP_INCORRECT_HANDLE_TYPE 12018u
#define ERROR_WINHTTP_INCORRECT_HANDLE_STATE 12019u
#define ERROR_WINHTTP_CANNOT_CONNECT 12029u
#define ERROR_WINHTTP_CONNECTION_ERROR 12030u
#define ERROR_WINHTTP_SECURE_CERT_DATE_INVALID 12037u
#define ERROR_WINHTTP_SECURE_CERT_CN_INVALID 12038u
#define ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED 12044u
#define ERROR_WINHTTP_SECURE_INVALID_CA 12045u
#define ERROR_WINHTTP_SECURE_CERT_REV_FAILED 12057u
#define ERROR_WINHTTP_INVALID_SERVER_RESPONSE 12152u
#define ERROR_WINHTTP_REDIRECT_FAILED 12156u
#define ERROR_WINHTTP_SECURE_CHANNEL_ERROR 12157u
#define ERROR_WINHTTP_SECURE_FAILURE 12175u

/* ---- WebSocket ------------------------------------------------------------- */
typedef enum {
  /* The MESSAGE kinds end a message and the FRAGMENT kinds say that more of it follows, so a
     receiver collects pieces until a MESSAGE kind arrives. */
  WINHTTP_WEB_SOCKET_BINARY_MESSAGE_BUFFER_TYPE = 0,
  WINHTTP_WEB_SOCKET_BINARY_FRAGMENT_BUFFER_TYPE = 1,
  WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE = 2,
  WINHTTP_WEB_SOCKET_UTF8_FRAGMENT_BUFFER_TYPE = 3,
  WINHTTP_WEB_SOCKET_CLOSE_BUFFER_TYPE = 4,
} WINHTTP_WEB_SOCKET_BUFFER_TYPE;

/* The information of a WebSocket WINHTTP_CALLBACK_STATUS_READ_COMPLETE. */
typedef struct {
  DWORD dwBytesTransferred;
  WINHTTP_WEB_SOCKET_BUFFER_TYPE eBufferType;
} WINHTTP_WEB_SOCKET_STATUS;

/* ---- entry points of the "winhttp" module ---------------------------------- */
typedef HINTERNET (*PFN_WinHttpOpen)(const WCHAR* agent, DWORD access_type, const WCHAR* proxy,
                                     const WCHAR* proxy_bypass, DWORD flags);
/* Makes a handle that remembers host and port; no network traffic happens here. A null or empty
   host is refused. */
typedef HINTERNET (*PFN_WinHttpConnect)(HINTERNET session, const WCHAR* host, WORD port,
                                        DWORD reserved);
/* A null or empty verb becomes GET and a null or empty path becomes "/". The module ignores
   version, referrer and accept_types. */
typedef HINTERNET (*PFN_WinHttpOpenRequest)(HINTERNET connection, const WCHAR* verb,
                                            const WCHAR* path, const WCHAR* version,
                                            const WCHAR* referrer, const WCHAR** accept_types,
                                            DWORD flags);
/* Milliseconds. -1 stands for practically no limit, anything lower is refused, and a request
   handle is the kind that keeps the values. */
typedef BOOL (*PFN_WinHttpSetTimeouts)(HINTERNET handle, int resolve, int connect, int send,
                                       int receive);
typedef BOOL (*PFN_WinHttpSetOption)(HINTERNET handle, DWORD option, void* buffer, DWORD length);
typedef BOOL (*PFN_WinHttpQueryOption)(HINTERNET handle, DWORD option, void* buffer,
                                       DWORD* length);
/* length (DWORD)-1: the text is NUL-terminated. */
typedef BOOL (*PFN_WinHttpAddRequestHeaders)(HINTERNET request, const WCHAR* headers,
                                             DWORD length, DWORD modifiers);
/* A non-zero return means only that the request was accepted. Whether it could start is told
   later, by SENDREQUEST_COMPLETE or REQUEST_ERROR. */
typedef BOOL (*PFN_WinHttpSendRequest)(HINTERNET request, const WCHAR* headers,
                                       DWORD headers_length, void* optional,
                                       DWORD optional_length, DWORD total_length,
                                       DWORD_PTR context);
/* One write at a time: wait for WRITE_COMPLETE before the next. `written` is not filled in. */
typedef BOOL (*PFN_WinHttpWriteData)(HINTERNET request, const void* buffer, DWORD length,
                                     DWORD* written);
typedef BOOL (*PFN_WinHttpReceiveResponse)(HINTERNET request, void* reserved);
typedef BOOL (*PFN_WinHttpQueryHeaders)(HINTERNET request, DWORD info_level, const WCHAR* name,
                                        void* buffer, DWORD* length, DWORD* index);
/* The buffer must stay valid until the read completes or fails, as bytes may be placed in it after
   the call returns. `read` is not filled in. */
typedef BOOL (*PFN_WinHttpReadData)(HINTERNET request, void* buffer, DWORD length, DWORD* read);
typedef BOOL (*PFN_WinHttpCloseHandle)(HINTERNET handle);
typedef WINHTTP_STATUS_CALLBACK (*PFN_WinHttpSetStatusCallback)(HINTERNET handle,
                                                                WINHTTP_STATUS_CALLBACK callback,
                                                                DWORD notification_flags,
                                                                DWORD_PTR reserved);
/* The WebSocket group returns an error code, 0 on success. */
typedef HINTERNET (*PFN_WinHttpWebSocketCompleteUpgrade)(HINTERNET request, DWORD_PTR context);
/* Success is 0 here, the opposite of the BOOL calls above, so the two groups need opposite tests. */
typedef DWORD (*PFN_WinHttpWebSocketSend)(HINTERNET socket, WINHTTP_WEB_SOCKET_BUFFER_TYPE type,
                                          void* buffer, DWORD length);
typedef DWORD (*PFN_WinHttpWebSocketReceive)(HINTERNET socket, void* buffer, DWORD length,
                                             DWORD* read, WINHTTP_WEB_SOCKET_BUFFER_TYPE* type);
typedef DWORD (*PFN_WinHttpWebSocketClose)(HINTERNET socket, USHORT status, void* reason,
                                           DWORD reason_length);
typedef DWORD (*PFN_WinHttpWebSocketQueryCloseStatus)(HINTERNET socket, USHORT* status,
                                                      void* reason, DWORD reason_length,
                                                      DWORD* reason_consumed);

/* ---- entry points of the "crypt32" module ----------------------------------- */
typedef struct {
  DWORD cbData;
  BYTE* pbData;
} CRYPT_DATA_BLOB;

/* A certificate of a store; pbCertEncoded is its DER form. The private key
 * that came with it, when there is one, is kept beside it (PKCS #8 DER) so
 * that the HTTP module can present the certificate. */
typedef struct {
  DWORD dwCertEncodingType;
  BYTE* pbCertEncoded;
  DWORD cbCertEncoded;
  void* pCertInfo;
  /* Refers back to the store without owning it. The encoded bytes are the context's own copies and
     outlive CertCloseStore, but this handle does not. */
  HCERTSTORE hCertStore;
  /* Null, with cbPrivateKey 0, when the certificate came without a key. */
  BYTE* pbPrivateKey;
  DWORD cbPrivateKey;
} CERT_CONTEXT;
/* Contexts from CertFindCertificateInStore are given back through CertFreeCertificateContext,
   which also wipes the key copy. */
typedef const CERT_CONTEXT* PCCERT_CONTEXT;

#define X509_ASN_ENCODING 0x00000001u
#define PKCS_7_ASN_ENCODING 0x00010000u
#define PKCS12_NO_PERSIST_KEY 0x00008000u
#define CERT_FIND_ANY 0u
#define CERT_FIND_HAS_PRIVATE_KEY 1u
/* The code a failed import leaves when the password does not open the block. */
#define ERROR_INVALID_PASSWORD 86u
#define CRYPT_E_BAD_ENCODE 0x80092002u

typedef HCERTSTORE (*PFN_PFXImportCertStore)(CRYPT_DATA_BLOB* pfx, const WCHAR* password,
                                             DWORD flags);
typedef PCCERT_CONTEXT (*PFN_CertFindCertificateInStore)(HCERTSTORE store, DWORD encoding,
                                                         DWORD find_flags, DWORD find_type,
                                                         const void* find_parameter,
                                                         PCCERT_CONTEXT previous);
typedef BOOL (*PFN_CertFreeCertificateContext)(PCCERT_CONTEXT context);
typedef BOOL (*PFN_CertCloseStore)(HCERTSTORE store, DWORD flags);

/* ---- module start-up (called by the loader right after loading) ------------ */
/* Errors of failed calls are reported through set_last_error, on the calling
 * thread, so that the loader's GetLastError reads them. */
typedef void (*ORV_SET_LAST_ERROR)(DWORD code);
/* Must run before other entry points if their error codes are to be seen: until a hook is set, the
   certificate module drops them silently. */
typedef void (*PFN_OrvModuleStart)(ORV_SET_LAST_ERROR set_last_error);
#define ORV_MODULE_START_NAME "OrvModuleStart"

#ifdef __cplusplus
}
#endif
#endif
