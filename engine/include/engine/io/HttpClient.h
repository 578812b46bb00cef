#pragma once
// HTTP requests on one worker thread; completions are delivered on the engine thread.
#include <condition_variable>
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
  static HttpClient* getInstance();
  static void destroyInstance();

  void setTimeoutForConnect(int seconds) { m_nConnectTimeout = seconds; }
  void setTimeoutForRead(int seconds) { m_nReadTimeout = seconds; }
  int getTimeoutForConnect() const { return m_nConnectTimeout; }
  int getTimeoutForRead() const { return m_nReadTimeout; }

  void send(HttpRequest request);
  // Delivers finished responses; the engine calls it once per frame.
  void dispatchResponses();
  size_t pendingCount();

  ~HttpClient();

 private:
  HttpClient();
  void worker();
  HttpResponse perform(const std::shared_ptr<HttpRequest>& req);

  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::deque<std::shared_ptr<HttpRequest>> m_requests;
  std::deque<HttpResponse> m_responses;
  size_t m_nInFlight = 0;
  bool m_bQuit = false;
  int m_nConnectTimeout = 30;
  int m_nReadTimeout = 60;
  std::thread m_thread;
};

}  // namespace engine
