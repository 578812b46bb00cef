// The HTTP client in a browser: each request is a fetch of the page's (emscripten's fetch API),
// with the request's time-out over the whole request and its reply cap (a reply that announces or
// reaches a longer length fails). Fetches start and complete on the page's thread; completions
// wait, as on the desktop, for dispatchResponses() on the engine thread.
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/io/HttpClient.h"

namespace engine {

namespace {
HttpClient* g_http = nullptr;
const char* const kDispatchKey = "http.dispatch";

std::chrono::milliseconds effectiveTimeout(std::chrono::milliseconds asked, int clientSeconds, int fallbackSeconds) {
  if (asked.count() > 0) return asked;
  return std::chrono::seconds(clientSeconds > 0 ? clientSeconds : fallbackSeconds);
}

// What a fetch under way holds: its request, the header strings its attributes point into, and
// whether the client still wants it.
struct WebTransfer {
  HttpClient* client = nullptr;
  std::function<void(HttpResponse)> finish;  // hands the response to the client's line
  std::shared_ptr<HttpRequest> request;
  std::vector<std::string> headerStrings;
  std::vector<const char*> headerPointers;
  bool overCap = false;
};
std::vector<WebTransfer*> g_live;  // transfers not yet completed, forgotten when the client goes
}  // namespace

// The web client has no worker: these stand for the desktop's curl transfer.
struct HttpClient::Transfer {};

HttpClient* HttpClient::getInstance() {
  if (!g_http) g_http = new HttpClient();
  return g_http;
}

void HttpClient::destroyInstance() {
  delete g_http;
  g_http = nullptr;
}

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() {
  // Fetches still under way finish into nothing: their callbacks are not called.
  for (WebTransfer* t : g_live) t->client = nullptr;
  g_live.clear();
  Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

static void onFetchDone(emscripten_fetch_t* fetch) {
  auto* t = static_cast<WebTransfer*>(fetch->userData);
  if (t->client) {
    HttpResponse res;
    res.request = t->request;
    res.responseCode = fetch->status;
    const size_t bytes = static_cast<size_t>(fetch->numBytes);
    if (t->overCap || bytes > t->request->maxResponseBytes) {
      res.error = "reply larger than " + std::to_string(t->request->maxResponseBytes) + " bytes";
    } else {
      res.succeeded = fetch->readyState == 4 && fetch->status >= 200 && fetch->status < 300;
      if (fetch->status == 0) res.error = "no reply (network error or time-out)";
      if (fetch->data && bytes > 0) res.body.assign(fetch->data, bytes);
    }
    t->finish(std::move(res));
    g_live.erase(std::remove(g_live.begin(), g_live.end(), t), g_live.end());
  }
  emscripten_fetch_close(fetch);
  delete t;
}

static void onFetchProgress(emscripten_fetch_t* fetch) {
  auto* t = static_cast<WebTransfer*>(fetch->userData);
  // A reply that announces or reaches a length past the cap fails whatever arrives after.
  const unsigned long long cap = t->request->maxResponseBytes;
  if (!t->overCap && (fetch->totalBytes > cap || fetch->dataOffset + fetch->numBytes > cap)) {
    t->overCap = true;
  }
}

void HttpClient::send(HttpRequest request) {
  Scheduler* scheduler = Director::getInstance()->getScheduler();
  if (!scheduler->isScheduled(kDispatchKey, this))
    scheduler->schedule([this](float) { dispatchResponses(); }, this, kDispatchKey, 0.0f);
  request.connectTimeout =
      effectiveTimeout(request.connectTimeout, m_nConnectTimeout.load(), kDefaultConnectTimeoutSeconds);
  request.readTimeout = effectiveTimeout(request.readTimeout, m_nReadTimeout.load(), kDefaultReadTimeoutSeconds);
  if (request.maxResponseBytes == 0) request.maxResponseBytes = m_nMaxResponseBytes.load();
  if (request.maxResponseBytes == 0) request.maxResponseBytes = kDefaultMaxResponseBytes;

  auto* t = new WebTransfer();
  t->client = this;
  t->finish = [this](HttpResponse res) { complete(std::move(res)); };
  t->request = std::make_shared<HttpRequest>(std::move(request));
  const HttpRequest& r = *t->request;
  // "Name: value" lines become the fetch's name and value pairs.
  for (const std::string& h : r.headers) {
    const size_t colon = h.find(':');
    if (colon == std::string::npos) continue;
    std::string value = h.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    t->headerStrings.push_back(h.substr(0, colon));
    t->headerStrings.push_back(value);
  }
  for (const std::string& s : t->headerStrings) t->headerPointers.push_back(s.c_str());
  t->headerPointers.push_back(nullptr);

  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, r.type == HttpRequest::Type::Post ? "POST" : "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = static_cast<unsigned long>(r.readTimeout.count());
  attr.onsuccess = onFetchDone;
  attr.onerror = onFetchDone;
  attr.onprogress = onFetchProgress;
  attr.userData = t;
  attr.requestHeaders = t->headerPointers.data();
  if (r.type == HttpRequest::Type::Post) {
    attr.requestData = r.body.data();
    attr.requestDataSize = r.body.size();
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_nInFlight;
  }
  g_live.push_back(t);
  if (!emscripten_fetch(&attr, r.url.c_str())) {
    g_live.pop_back();
    HttpResponse res;
    res.request = t->request;
    res.error = "the request could not start";
    delete t;
    complete(std::move(res));
  }
}

size_t HttpClient::pendingCount() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests.size() + m_responses.size() + m_nInFlight;
}

bool HttpClient::waitForResponse(std::chrono::milliseconds timeout) {
  // The page's thread cannot block for a fetch it completes itself: it says what waits now.
  (void)timeout;
  std::lock_guard<std::mutex> lock(m_mutex);
  return !m_responses.empty();
}

void HttpClient::complete(HttpResponse res) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    --m_nInFlight;
    m_responses.push_back(std::move(res));
  }
  m_responseReady.notify_all();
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
