#pragma once
// The HTTP module's entries as a test calls them, and a recorder that drives
// each request to its end and keeps every notice, head and body.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "orv/winhttp/loader.hpp"

namespace orv_winhttp::testing {

struct Api {
  PFN_WinHttpOpen open;
  PFN_WinHttpConnect connect;
  PFN_WinHttpOpenRequest open_request;
  PFN_WinHttpAddRequestHeaders add_headers;
  PFN_WinHttpSendRequest send;
  PFN_WinHttpWriteData write;
  PFN_WinHttpReceiveResponse receive;
  PFN_WinHttpQueryHeaders query_headers;
  PFN_WinHttpReadData read;
  PFN_WinHttpCloseHandle close;
  PFN_WinHttpSetStatusCallback set_callback;
  PFN_WinHttpSetOption set_option;
  PFN_WinHttpSetTimeouts set_timeouts;
  PFN_WinHttpWebSocketCompleteUpgrade complete_upgrade;
  PFN_WinHttpWebSocketReceive websocket_receive;
  PFN_WinHttpWebSocketClose websocket_close;

  static const Api& get() {
    static const Api api = [] {
      Loader& loader = Loader::system();
      void* module = loader.LoadLibraryW(u"winhttp.dll");
      const auto entry = [&](const char* name) { return loader.GetProcAddress(module, name); };
      return Api{reinterpret_cast<PFN_WinHttpOpen>(entry("WinHttpOpen")),
                 reinterpret_cast<PFN_WinHttpConnect>(entry("WinHttpConnect")),
                 reinterpret_cast<PFN_WinHttpOpenRequest>(entry("WinHttpOpenRequest")),
                 reinterpret_cast<PFN_WinHttpAddRequestHeaders>(entry("WinHttpAddRequestHeaders")),
                 reinterpret_cast<PFN_WinHttpSendRequest>(entry("WinHttpSendRequest")),
                 reinterpret_cast<PFN_WinHttpWriteData>(entry("WinHttpWriteData")),
                 reinterpret_cast<PFN_WinHttpReceiveResponse>(entry("WinHttpReceiveResponse")),
                 reinterpret_cast<PFN_WinHttpQueryHeaders>(entry("WinHttpQueryHeaders")),
                 reinterpret_cast<PFN_WinHttpReadData>(entry("WinHttpReadData")),
                 reinterpret_cast<PFN_WinHttpCloseHandle>(entry("WinHttpCloseHandle")),
                 reinterpret_cast<PFN_WinHttpSetStatusCallback>(entry("WinHttpSetStatusCallback")),
                 reinterpret_cast<PFN_WinHttpSetOption>(entry("WinHttpSetOption")),
                 reinterpret_cast<PFN_WinHttpSetTimeouts>(entry("WinHttpSetTimeouts")),
                 reinterpret_cast<PFN_WinHttpWebSocketCompleteUpgrade>(entry("WinHttpWebSocketCompleteUpgrade")),
                 reinterpret_cast<PFN_WinHttpWebSocketReceive>(entry("WinHttpWebSocketReceive")),
                 reinterpret_cast<PFN_WinHttpWebSocketClose>(entry("WinHttpWebSocketClose"))};
    }();
    return api;
  }
};

// Records every notice per handle and drives each request to its end: the
// response is read to the end (or the first error), then both handles close.
struct Recorder {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<HINTERNET, std::vector<DWORD>> notices;
  std::map<HINTERNET, HINTERNET> connection_of;
  std::map<HINTERNET, std::vector<char>> buffers;
  std::size_t closings = 0;
  bool read_twice = false;
  DWORD second_read_error = 0;
  // The caller asks for the response itself, when it likes.
  bool receive_later = false;
  std::map<HINTERNET, std::string> heads;
  std::map<HINTERNET, DWORD> statuses;
  std::map<HINTERNET, DWORD> errors;
  std::map<HINTERNET, std::string> bodies;
  // The body each request sends, written in one piece once it is sent.
  std::map<HINTERNET, std::string> uploads;
  // The receive time-out of the requests started, when not 0.
  int receive_timeout_ms = 0;
  // The redirect policy of the requests started, when set.
  std::optional<DWORD> redirect_policy;
  // The requests started ask to upgrade their connection to a WebSocket.
  bool upgrade_to_websocket = false;
  // The requests started go over TLS.
  bool secure = false;

  static Recorder* current;

  static void callback(HINTERNET handle, DWORD_PTR, DWORD status, void* info, DWORD length) {
    current->on_notice(handle, status, info, length);
  }

  void finish(HINTERNET request) {
    HINTERNET connection;
    {
      std::lock_guard lock(mutex);
      connection = connection_of[request];
    }
    Api::get().close(request);
    Api::get().close(connection);
  }

  void on_notice(HINTERNET handle, DWORD status, void* info, DWORD length) {
    char* buffer = nullptr;
    {
      std::lock_guard lock(mutex);
      notices[handle].push_back(status);
      if (status == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR) {
        errors[handle] = static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError;
      }
      if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) ++closings;
      if (status == WINHTTP_CALLBACK_STATUS_READ_COMPLETE) bodies[handle].append(static_cast<char*>(info), length);
      if (buffers.contains(handle)) buffer = buffers[handle].data();
      // Under the lock: the waiter may destroy the recorder as soon as it
      // sees the last closing, so the notice must be done by then.
      changed.notify_all();
    }
    const Api& api = Api::get();
    switch (status) {
      case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE: {
        const std::string* upload = nullptr;
        {
          std::lock_guard lock(mutex);
          if (uploads.contains(handle) && !uploads[handle].empty()) upload = &uploads[handle];
        }
        if (upload) api.write(handle, upload->data(), static_cast<DWORD>(upload->size()), nullptr);
        else if (!receive_later) api.receive(handle, nullptr);
        break;
      }
      case WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE:
        if (!receive_later) api.receive(handle, nullptr);
        break;
      case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
        record_head(handle);
        api.read(handle, buffer, 4096, nullptr);
        if (read_twice && !api.read(handle, buffer, 4096, nullptr)) second_read_error = GetLastError();
        break;
      case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
        if (length > 0) api.read(handle, buffer, 4096, nullptr);
        else finish(handle);
        break;
      case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
        finish(handle);
        break;
      default:
        break;
    }
  }

  void record_head(HINTERNET request) {
    std::u16string text(4096, u'\0');
    DWORD size = static_cast<DWORD>(text.size() * sizeof(char16_t));
    if (!Api::get().query_headers(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, text.data(), &size, nullptr)) return;
    DWORD status = 0;
    DWORD status_size = sizeof status;
    Api::get().query_headers(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, nullptr, &status,
                             &status_size, nullptr);
    std::lock_guard lock(mutex);
    heads[request].assign(text.begin(), text.begin() + size / sizeof(char16_t));
    statuses[request] = status;
  }

  // A closed handle's address may come back for a new handle, of either
  // kind: nothing recorded of the old one is the new one's. Called before
  // the new handle can have a notice (a connection's come only once it is
  // closed, a request's with its send).
  void forget_earlier(HINTERNET handle) {
    std::lock_guard lock(mutex);
    notices.erase(handle);
    heads.erase(handle);
    statuses.erase(handle);
    errors.erase(handle);
    bodies.erase(handle);
  }

  // Sends `body`, if any, with the header lines `headers` (CRLF-ended).
  HINTERNET start(HINTERNET session, int port, const char16_t* path, const char16_t* method = u"GET",
                  const std::string& body = "", const char16_t* headers = nullptr) {
    const Api& api = Api::get();
    HINTERNET connection = api.connect(session, u"127.0.0.1", static_cast<WORD>(port), 0);
    HINTERNET request =
        api.open_request(connection, method, path, nullptr, nullptr, nullptr, secure ? WINHTTP_FLAG_SECURE : 0);
    forget_earlier(connection);
    forget_earlier(request);
    {
      std::lock_guard lock(mutex);
      connection_of[request] = connection;
      buffers[request].resize(4096);
      uploads[request] = body;
    }
    if (receive_timeout_ms > 0) api.set_timeouts(request, 0, 60000, 30000, receive_timeout_ms);
    if (redirect_policy) {
      DWORD policy = *redirect_policy;
      EXPECT_TRUE(api.set_option(request, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy));
    }
    if (upgrade_to_websocket) {
      EXPECT_TRUE(api.set_option(request, WINHTTP_OPTION_UPGRADE_TO_WEB_SOCKET, nullptr, 0));
    }
    EXPECT_TRUE(api.send(request, headers, headers ? static_cast<DWORD>(-1) : 0, nullptr, 0,
                         static_cast<DWORD>(body.size()), 1));
    return request;
  }

  bool wait_for_notice(HINTERNET handle, DWORD status) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(20), [&] {
      return std::ranges::count(notices[handle], status) > 0;
    });
  }

  bool wait_for_closings(std::size_t count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(20), [&] { return closings >= count; });
  }
};
inline Recorder* Recorder::current = nullptr;

// An asynchronous session whose notices all go to the current recorder.
inline HINTERNET open_recorded_session() {
  const Api& api = Api::get();
  HINTERNET session = api.open(u"test", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, nullptr, nullptr, WINHTTP_FLAG_ASYNC);
  api.set_callback(session, Recorder::callback, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0);
  return session;
}

}  // namespace orv_winhttp::testing
