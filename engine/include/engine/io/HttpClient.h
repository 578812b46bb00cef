#pragma once
// HTTP requests run side by side on one worker thread; completions are delivered on the engine thread.
// Every request carries its own time-outs and reply cap, fixed when it is sent, so a stuck server
// holds up only its own request, and only until its time-out.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

struct HttpResponse;

struct HttpRequest {
  enum class Type { Get, Post };
  Type type = Type::Post;
  std::string url;
  std::string body;
  std::vector<std::string> headers;
  std::string tag;
  std::function<void(const HttpResponse&)> callback;
  // Limits of this request. Zero or less takes the client's when the request is sent; send() writes
  // the values in force into the request that the response hands back.
  std::chrono::milliseconds connectTimeout{0};
  std::chrono::milliseconds readTimeout{0};  // bounds the whole request, connecting included
  size_t maxResponseBytes = 0;               // a longer reply is cut off and fails
};

struct HttpResponse {
  std::shared_ptr<HttpRequest> request;
  bool succeeded = false;
  long responseCode = 0;
  std::string body;
  std::string error;
};

class HttpClient {
 public:
  static constexpr int kDefaultConnectTimeoutSeconds = 30;
  static constexpr int kDefaultReadTimeoutSeconds = 60;
  static constexpr size_t kDefaultMaxResponseBytes = 4 * 1024 * 1024;

  static HttpClient* getInstance();
  static void destroyInstance();

  // Defaults for requests sent from now on (requests already sent keep theirs). Zero or less, which
  // to libcurl would mean "no limit", stands for the finite default above; the getters return the
  // value as it was set.
  void setTimeoutForConnect(int seconds) { m_nConnectTimeout = seconds; }
  void setTimeoutForRead(int seconds) { m_nReadTimeout = seconds; }
  int getTimeoutForConnect() const { return m_nConnectTimeout; }
  int getTimeoutForRead() const { return m_nReadTimeout; }
  // Zero stands for kDefaultMaxResponseBytes.
  void setMaxResponseSize(size_t bytes) { m_nMaxResponseBytes = bytes; }
  size_t getMaxResponseSize() const { return m_nMaxResponseBytes; }

  void send(HttpRequest request);
  // Delivers finished responses; the engine calls it once per frame.
  void dispatchResponses();
  size_t pendingCount();
  // Blocks until a finished response waits for dispatchResponses() or `timeout` has passed; true
  // when one waits.
  bool waitForResponse(std::chrono::milliseconds timeout);

  // Abandons requests in flight (their callbacks are not called); returns promptly however
  // unresponsive their servers are.
  ~HttpClient();

 private:
  struct Transfer;
  HttpClient();
  void worker();
  void start(void* multi, std::shared_ptr<HttpRequest> req, std::vector<std::unique_ptr<Transfer>>& active);
  HttpResponse finish(Transfer& t, int curlCode);
  // Hands a finished request's response to the engine thread.
  void complete(HttpResponse res);

  std::mutex m_mutex;
  std::condition_variable m_responseReady;
  std::deque<std::shared_ptr<HttpRequest>> m_requests;
  std::deque<HttpResponse> m_responses;
  size_t m_nInFlight = 0;
  bool m_bQuit = false;
  std::atomic<int> m_nConnectTimeout{kDefaultConnectTimeoutSeconds};
  std::atomic<int> m_nReadTimeout{kDefaultReadTimeoutSeconds};
  std::atomic<size_t> m_nMaxResponseBytes{kDefaultMaxResponseBytes};
  void* m_multi = nullptr;  // the CURLM handle, private to the worker but for its wake-up
  std::thread m_thread;
};

}  // namespace engine
