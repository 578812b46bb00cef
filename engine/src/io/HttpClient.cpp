#include "engine/io/HttpClient.h"

#include <curl/curl.h>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"

namespace engine {

namespace {
HttpClient* g_http = nullptr;
const char* const kDispatchKey = "http.dispatch";

size_t collect(char* data, size_t size, size_t n, void* user) {
  static_cast<std::string*>(user)->append(data, size * n);
  return size * n;
}
}  // namespace

HttpClient* HttpClient::getInstance() {
  if (!g_http) g_http = new HttpClient();
  return g_http;
}

void HttpClient::destroyInstance() {
  delete g_http;
  g_http = nullptr;
}

HttpClient::HttpClient() {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  m_thread = std::thread([this] { worker(); });
}

HttpClient::~HttpClient() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bQuit = true;
  }
  m_cv.notify_all();
  if (m_thread.joinable()) m_thread.join();
  Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

void HttpClient::send(HttpRequest request) {
  // Completions are handed out by the director running now (tests and hosts may have made a new
  // one since the client was created).
  Scheduler* scheduler = Director::getInstance()->getScheduler();
  if (!scheduler->isScheduled(kDispatchKey, this))
    scheduler->schedule([this](float) { dispatchResponses(); }, this, kDispatchKey, 0.0f);
  auto req = std::make_shared<HttpRequest>(std::move(request));
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.push_back(std::move(req));
  }
  m_cv.notify_one();
}

size_t HttpClient::pendingCount() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests.size() + m_responses.size() + m_nInFlight;
}

void HttpClient::worker() {
  for (;;) {
    std::shared_ptr<HttpRequest> req;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_cv.wait(lock, [this] { return m_bQuit || !m_requests.empty(); });
      if (m_bQuit) return;
      req = m_requests.front();
      m_requests.pop_front();
      ++m_nInFlight;
    }
    HttpResponse res = perform(req);
    std::lock_guard<std::mutex> lock(m_mutex);
    --m_nInFlight;
    m_responses.push_back(std::move(res));
  }
}

HttpResponse HttpClient::perform(const std::shared_ptr<HttpRequest>& req) {
  HttpResponse res;
  res.request = req;
  CURL* curl = curl_easy_init();
  if (!curl) {
    res.error = "curl_easy_init failed";
    return res;
  }
  char errbuf[CURL_ERROR_SIZE] = {0};
  curl_slist* headers = nullptr;
  for (const auto& h : req->headers) headers = curl_slist_append(headers, h.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, req->url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_nConnectTimeout));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(m_nReadTimeout));
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &res.body);
  if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  if (req->type == HttpRequest::Type::Post) {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, req->body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(req->body.size()));
  }
  const CURLcode rc = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &res.responseCode);
  res.succeeded = rc == CURLE_OK && res.responseCode >= 200 && res.responseCode < 300;
  if (rc != CURLE_OK) res.error = errbuf[0] ? errbuf : curl_easy_strerror(rc);
  if (headers) curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return res;
}

void HttpClient::dispatchResponses() {
  std::deque<HttpResponse> done;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    done.swap(m_responses);
  }
  for (const HttpResponse& r : done)
    if (r.request && r.request->callback) r.request->callback(r);
}

}  // namespace engine
