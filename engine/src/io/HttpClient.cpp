#include "engine/io/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"

namespace engine {

namespace {
HttpClient* g_http = nullptr;
const char* const kDispatchKey = "http.dispatch";
// The worker's longest sleep when nothing happens; sends and shutdown wake it at once.
constexpr int kIdlePollMs = 1000;

std::chrono::milliseconds effectiveTimeout(std::chrono::milliseconds asked, int clientSeconds, int fallbackSeconds) {
  if (asked.count() > 0) return asked;
  return std::chrono::seconds(clientSeconds > 0 ? clientSeconds : fallbackSeconds);
}
}  // namespace

// One request on the multi handle: the easy handle and everything it points into.
struct HttpClient::Transfer {
  std::shared_ptr<HttpRequest> request;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string body;
  bool overCap = false;
  char errbuf[CURL_ERROR_SIZE] = {0};

  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
  }

  // A short count makes libcurl end the transfer with a write error, so a reply past the cap is
  // never held whole.
  static size_t collect(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * n;
    if (bytes > t->request->maxResponseBytes - t->body.size()) {
      t->overCap = true;
      return 0;
    }
    t->body.append(data, bytes);
    return bytes;
  }
};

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
  m_multi = curl_multi_init();
  // Without a multi handle every request fails at send(); there is nothing for a worker to do.
  if (m_multi) m_thread = std::thread([this] { worker(); });
}

HttpClient::~HttpClient() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bQuit = true;
  }
  if (m_multi) curl_multi_wakeup(static_cast<CURLM*>(m_multi));
  if (m_thread.joinable()) m_thread.join();
  if (m_multi) curl_multi_cleanup(static_cast<CURLM*>(m_multi));
  Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

void HttpClient::send(HttpRequest request) {
  // Completions are handed out by the director running now (tests and hosts may have made a new
  // one since the client was created).
  Scheduler* scheduler = Director::getInstance()->getScheduler();
  if (!scheduler->isScheduled(kDispatchKey, this))
    scheduler->schedule([this](float) { dispatchResponses(); }, this, kDispatchKey, 0.0f);
  request.connectTimeout =
      effectiveTimeout(request.connectTimeout, m_nConnectTimeout.load(), kDefaultConnectTimeoutSeconds);
  request.readTimeout = effectiveTimeout(request.readTimeout, m_nReadTimeout.load(), kDefaultReadTimeoutSeconds);
  if (request.maxResponseBytes == 0) request.maxResponseBytes = m_nMaxResponseBytes.load();
  if (request.maxResponseBytes == 0) request.maxResponseBytes = kDefaultMaxResponseBytes;
  auto req = std::make_shared<HttpRequest>(std::move(request));
  if (!m_multi) {
    HttpResponse res;
    res.request = std::move(req);
    res.error = "the HTTP client could not start";
    std::lock_guard<std::mutex> lock(m_mutex);
    m_responses.push_back(std::move(res));
    m_responseReady.notify_all();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.push_back(std::move(req));
  }
  curl_multi_wakeup(static_cast<CURLM*>(m_multi));
}

size_t HttpClient::pendingCount() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests.size() + m_responses.size() + m_nInFlight;
}

bool HttpClient::waitForResponse(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(m_mutex);
  return m_responseReady.wait_for(lock, timeout, [this] { return !m_responses.empty(); });
}

void HttpClient::start(void* multiHandle, std::shared_ptr<HttpRequest> req,
                       std::vector<std::unique_ptr<Transfer>>& active) {
  CURLM* multi = static_cast<CURLM*>(multiHandle);
  auto t = std::make_unique<Transfer>();
  t->request = std::move(req);
  t->easy = curl_easy_init();
  if (!t->easy) {
    std::snprintf(t->errbuf, sizeof t->errbuf, "cannot start a transfer");
    complete(finish(*t, CURLE_FAILED_INIT));
    return;
  }
  const HttpRequest& r = *t->request;
  CURL* curl = t->easy;
  for (const auto& h : r.headers) t->headers = curl_slist_append(t->headers, h.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, r.url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Replies come from our servers and the image hosts; no other scheme (file:, ftp:, ...) is asked for.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // A name still being resolved when its request is abandoned (time-out, shutdown) is left to its
  // resolver thread instead of being waited for: a stalled DNS server must not hold up shutdown.
  curl_easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(r.connectTimeout.count()));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(r.readTimeout.count()));
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, t->errbuf);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Transfer::collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, t.get());
  // A reply that announces its length past the cap is refused before its body arrives.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxResponseBytes));
  if (t->headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, t->headers);
  if (r.type == HttpRequest::Type::Post) {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, r.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
  }
  const CURLMcode added = curl_multi_add_handle(multi, curl);
  if (added != CURLM_OK) {
    std::snprintf(t->errbuf, sizeof t->errbuf, "%s", curl_multi_strerror(added));
    complete(finish(*t, CURLE_FAILED_INIT));
    return;
  }
  active.push_back(std::move(t));
}

void HttpClient::complete(HttpResponse res) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    --m_nInFlight;
    m_responses.push_back(std::move(res));
  }
  m_responseReady.notify_all();
}

HttpResponse HttpClient::finish(Transfer& t, int curlCode) {
  const auto rc = static_cast<CURLcode>(curlCode);
  HttpResponse res;
  res.request = t.request;
  if (t.easy) curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &res.responseCode);
  if (t.overCap || rc == CURLE_FILESIZE_EXCEEDED) {
    res.error = "reply larger than " + std::to_string(t.request->maxResponseBytes) + " bytes";
    return res;  // a partial body is no use to anyone
  }
  res.succeeded = rc == CURLE_OK && res.responseCode >= 200 && res.responseCode < 300;
  if (rc != CURLE_OK)
    res.error = t.errbuf[0] ? t.errbuf : curl_easy_strerror(rc);
  else if (!res.succeeded)
    res.error = "the server answered with status " + std::to_string(res.responseCode);
  res.body = std::move(t.body);
  return res;
}

void HttpClient::worker() {
  auto* multi = static_cast<CURLM*>(m_multi);
  std::vector<std::unique_ptr<Transfer>> active;
  for (;;) {
    std::deque<std::shared_ptr<HttpRequest>> incoming;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_bQuit) break;
      incoming.swap(m_requests);
      m_nInFlight += incoming.size();
    }
    for (auto& req : incoming) start(multi, std::move(req), active);

    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      // The message is freed when its handle leaves the multi handle: copy it first.
      CURL* easy = msg->easy_handle;
      const CURLcode rc = msg->data.result;
      auto it = std::find_if(active.begin(), active.end(), [easy](const auto& t) { return t->easy == easy; });
      if (it == active.end()) continue;
      curl_multi_remove_handle(multi, easy);
      HttpResponse res = finish(**it, rc);
      active.erase(it);
      complete(std::move(res));
    }
    // Sleeps until a socket is ready, a transfer's own time-out is due, or send() or the destructor
    // wakes it.
    curl_multi_poll(multi, nullptr, 0, kIdlePollMs, nullptr);
  }
  for (const auto& t : active) curl_multi_remove_handle(multi, t->easy);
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
