// The HTTP client against servers of its own on the loopback: one that never answers, one that
// answers at once, one that floods. Time-outs here are real (the behaviour under test) and short.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "engine/io/HttpClient.h"

using namespace engine;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// A server on 127.0.0.1 with a thread of its own, serving one connection at a time until destroyed.
class LoopbackServer {
 public:
  // Silent suits tests of time-outs and shutdown, Answer those of status codes and bodies, and
  // Flood those of the response cap.
  enum class Mode {
    Silent,  // accepts, reads nothing, never answers
    Answer,  // answers `body` with status 200 after the request's headers
    Flood,   // answers `floodBytes` of body (with or without a Content-Length) as fast as it is taken
  };
  // Failure to set up the socket shows as m_port staying zero, so a test checks ok() before it
  // uses url(). Binding to port 0 makes the kernel pick a free port, which getsockname writes back
  // into `a`. The thread starts last, when the socket and port it relies on are ready.
  explicit LoopbackServer(Mode mode, std::string body = "", size_t floodBytes = 0, bool announceLength = true)
      : m_mode(mode), m_body(std::move(body)), m_floodBytes(floodBytes), m_announce(announceLength) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_fd, 16) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] { serve(); });
  }
  // A thread waiting in ready() notices m_stop within about 20 ms. The join must come before the
  // closes, because serve() uses m_fd and adds to m_held until it returns.
  ~LoopbackServer() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    for (int fd : m_held) ::close(fd);
    if (m_fd >= 0) ::close(m_fd);
  }
  bool ok() const { return m_port != 0; }
  // The status line's code of the answers from now on (200 at first).
  void answerWith(int status) { m_status = status; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/data"; }
  // Counts what the kernel accepted, headers included, so bytes still sitting in socket buffers
  // are counted as sent.
  size_t bytesSent() const { return m_sent; }
  int connections() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connections;
  }
  // True once `n` connections have been accepted; false after `limit`.
  bool waitForConnections(int n, std::chrono::milliseconds limit) {
    // The count runs from the server's start and is tested under the lock, so a connection
    // accepted before this call is enough to return at once.
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_accepted.wait_for(lock, limit, [&] { return m_connections >= n; });
  }

 private:
  // Waits for `events` on fd, giving up when the server stops.
  bool ready(int fd, short events) {
    pollfd p{fd, events, 0};
    while (!m_stop) {
      // The 20 ms limit brings the loop back to m_stop while nothing happens on fd; without it the
      // destructor's join could wait forever.
      const int n = ::poll(&p, 1, 20);
      // An error or hang-up without the awaited event gives false, which ends the caller's loop.
      if (n > 0) return (p.revents & events) != 0;
      if (n < 0) return false;
    }
    return false;
  }
  bool sendAll(int fd, const char* data, size_t n) {
    while (n > 0) {
      if (!ready(fd, POLLOUT)) return false;
      // A client that cuts off a flood closes its end early. MSG_NOSIGNAL turns the resulting
      // SIGPIPE, which would kill the test process, into an error return. A send may also take
      // only part of the data, hence the loop.
      const ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
      if (w <= 0) return false;
      m_sent += static_cast<size_t>(w);
      data += w;
      n -= static_cast<size_t>(w);
    }
    return true;
  }
  void serve() {
    while (ready(m_fd, POLLIN)) {
      const int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      {
        // Counting under the mutex before notifying means a waiter in waitForConnections cannot
        // miss the change.
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_connections;
      }
      m_accepted.notify_all();
      if (m_mode == Mode::Silent) {
        // The socket stays open until the destructor, so the client sees neither data nor an end
        // of stream. Moving on at once lets further silent connections be accepted too.
        m_held.push_back(c);
        continue;
      }
      std::string request;
      char buf[4096];
      // The blank line that ends the headers may be split across reads, so the search runs over
      // everything received so far. The requests sent here are GETs, with no body to read.
      while (request.find("\r\n\r\n") == std::string::npos && ready(c, POLLIN)) {
        const ssize_t r = ::recv(c, buf, sizeof buf, 0);
        if (r <= 0) break;
        request.append(buf, static_cast<size_t>(r));
      }
      const size_t length = m_mode == Mode::Answer ? m_body.size() : m_floodBytes;
      std::string head = "HTTP/1.1 " + std::to_string(m_status.load()) + " Status\r\nConnection: close\r\n";
      // Without this header the client learns the body's length only from the connection closing,
      // so it cannot refuse an oversized reply up front and has to count bytes as they arrive.
      if (m_announce) head += "Content-Length: " + std::to_string(length) + "\r\n";
      head += "\r\n";
      if (sendAll(c, head.data(), head.size())) {
        if (m_mode == Mode::Answer) {
          sendAll(c, m_body.data(), m_body.size());
        } else {
          // One 64 KiB block is sent repeatedly, so a 64 MiB flood takes 1024 rounds and no large
          // buffer. For 256 KiB + 1 the loop sends four whole blocks and then a single byte.
          const std::string chunk(64 * 1024, 'f');
          for (size_t left = length; left > 0;) {
            const size_t n = std::min(left, chunk.size());
            if (!sendAll(c, chunk.data(), n)) break;
            left -= n;
          }
        }
      }
      ::close(c);
    }
  }

  Mode m_mode;
  std::string m_body;
  size_t m_floodBytes;
  bool m_announce;
  int m_fd = -1;
  unsigned short m_port = 0;
  // The test thread and the server thread share these three values without the mutex, so they are
  // atomic.
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_status{200};
  std::atomic<size_t> m_sent{0};
  std::mutex m_mutex;
  std::condition_variable m_accepted;
  int m_connections = 0;
  // Needs no lock: the server thread fills it, and the destructor reads it after the join.
  std::vector<int> m_held;
  std::thread m_thread;
};

class HttpClientTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Loopback servers must be reached directly whatever proxy the environment names.
    setenv("no_proxy", "127.0.0.1", 1);
    setenv("NO_PROXY", "127.0.0.1", 1);
    // Dropping the client here keeps time-outs and caps set by one test from reaching the next.
    HttpClient::destroyInstance();
    m_engineThread = std::this_thread::get_id();
  }
  void TearDown() override {
    // The callbacks hold a pointer to this fixture, so the client goes before the fixture does.
    HttpClient::destroyInstance();
    EngineTest::TearDown();
  }

  // Sends a request whose completion is kept (in order of arrival) and checked to run on the
  // engine thread, inside a frame.
  void send(const std::string& name, const std::string& url, std::chrono::milliseconds readTimeout = 0ms,
            size_t cap = 0) {
    HttpRequest r;
    r.type = HttpRequest::Type::Get;
    r.url = url;
    r.tag = name;
    // Zero here, as in maxResponseBytes below, means the request has no limit of its own and takes
    // the client's.
    r.readTimeout = readTimeout;
    r.maxResponseBytes = cap;
    r.callback = [this](const HttpResponse& res) {
      EXPECT_EQ(std::this_thread::get_id(), m_engineThread);
      EXPECT_TRUE(m_bInFrame) << "completions are delivered by the frame loop";
      m_done.push_back(res);
      m_doneAt.push_back(Clock::now());
    };
    HttpClient::getInstance()->send(std::move(r));
  }
  // Frames until `count` completions have arrived; false after `limit` of wall clock.
  bool completions(size_t count, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (m_done.size() < count) {
      const auto now = Clock::now();
      if (now >= end) return false;
      // Sleeps until a response is ready, for at most 50 ms and no longer than the time left: with
      // 20 ms to go it waits 20 ms.
      HttpClient::getInstance()->waitForResponse(
          std::min(std::chrono::duration_cast<std::chrono::milliseconds>(end - now), 50ms));
      // The flag is up just while the frame runs, so a callback made from waitForResponse would
      // fail the check in send(). One frame may deliver several completions, so m_done can end up
      // longer than `count`.
      m_bInFrame = true;
      frames(1);
      m_bInFrame = false;
    }
    return true;
  }
  // Gives the first completion with that tag, or null if it has not arrived. The pointer leads
  // into m_done, so it is good only until the next completion is added or the list is cleared.
  const HttpResponse* done(const std::string& name) const {
    for (const HttpResponse& r : m_done)
      if (r.request->tag == name) return &r;
    return nullptr;
  }

  std::thread::id m_engineThread;
  bool m_bInFrame = false;
  std::vector<HttpResponse> m_done;
  // Entry i is the arrival time of m_done[i], as long as both lists are cleared together.
  std::vector<Clock::time_point> m_doneAt;
};

TEST_F(HttpClientTest, StuckServerHoldsUpOnlyItsOwnRequestAndOnlyForItsOwnTimeout) {
  LoopbackServer silent(LoopbackServer::Mode::Silent);
  LoopbackServer answering(LoopbackServer::Mode::Answer, "pong");
  ASSERT_TRUE(silent.ok() && answering.ok());

  const auto sent = Clock::now();
  // The two silent requests go first, so a client that handled requests strictly in turn would
  // keep "answered" waiting beyond the 2000 ms allowed below.
  send("stuck long", silent.url(), 5000ms);
  send("stuck short", silent.url(), 300ms);
  send("answered", answering.url());
  ASSERT_TRUE(completions(1, 2000ms)) << "a stuck request held up the others";
  EXPECT_EQ(m_done[0].request->tag, "answered");
  EXPECT_TRUE(m_done[0].succeeded) << m_done[0].error;
  EXPECT_EQ(m_done[0].body, "pong");

  ASSERT_TRUE(completions(2, 3000ms));
  const HttpResponse* timedOut = done("stuck short");
  ASSERT_NE(timedOut, nullptr);
  EXPECT_FALSE(timedOut->succeeded);
  EXPECT_NE(timedOut->error, "");
  // The clock started before sending, so the 300 ms time-out should show in full; 250 ms leaves
  // some slack. The upper bound stays well under the other request's 5000 ms, which shows that
  // each request runs on its own limit.
  const auto took = m_doneAt[1] - sent;
  EXPECT_GE(took, 250ms);
  EXPECT_LT(took, 2000ms);
  EXPECT_EQ(done("stuck long"), nullptr);
  EXPECT_EQ(silent.connections(), 2);
  // The long request is still waiting when the test ends, and TearDown drops it with the client.
  EXPECT_EQ(HttpClient::getInstance()->pendingCount(), 1u);
}

// A reply that arrives whole but says the server refused or failed (4xx, 5xx) is a failure, with its
// code and body kept for the caller; the 2xx replies are the successes.
TEST_F(HttpClientTest, AnErrorStatusIsAFailureWithItsCodeAndBody) {
  const struct Case {
    int status;
    bool succeeds;
  } cases[] = {{200, true}, {204, true}, {400, false}, {404, false}, {500, false}, {503, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // A 204 reply carries no body by definition, so its server is given an empty one.
    LoopbackServer server(LoopbackServer::Mode::Answer, c.status == 204 ? "" : "reply");
    ASSERT_TRUE(server.ok());
    // The server reads the status when it builds a reply, so setting it after the thread has
    // started but before the request is sent is enough.
    server.answerWith(c.status);
    m_done.clear();
    send("status", server.url());
    ASSERT_TRUE(completions(1, 5000ms));
    EXPECT_EQ(m_done[0].succeeded, c.succeeds) << m_done[0].error;
    EXPECT_EQ(m_done[0].responseCode, c.status);
    if (!c.succeeds) {
      EXPECT_NE(m_done[0].error, "");
      EXPECT_EQ(m_done[0].body, "reply");
    }
  }
}

TEST_F(HttpClientTest, ShutdownEndsWithinASecondWhileAServerNeverAnswers) {
  LoopbackServer silent(LoopbackServer::Mode::Silent);
  ASSERT_TRUE(silent.ok());
  HttpClient::getInstance()->setTimeoutForRead(0);  // the finite default, a minute
  send("never answered", silent.url());
  send("never answered either", silent.url(), 5000ms);
  // Makes sure at least one request is really connected and waiting, so that the shutdown has a
  // live transfer to end.
  ASSERT_TRUE(silent.waitForConnections(1, 2000ms));
  const auto before = Clock::now();
  HttpClient::destroyInstance();
  // Both read time-outs are far longer than a second, so this passes only if the client breaks off
  // its transfers instead of waiting them out.
  EXPECT_LT(Clock::now() - before, 1000ms);
  EXPECT_TRUE(m_done.empty()) << "abandoned requests are not called back";
}

TEST_F(HttpClientTest, TimeoutsAreFixedWhenARequestIsSentAndNeverUnlimited) {
  HttpClient* http = HttpClient::getInstance();
  struct Case {
    const char* name;
    int connectSeconds, readSeconds;
    std::chrono::milliseconds asked;
    // The limits expected on the sent request. In the last case the 1500 ms asked for replaces the
    // client's 9 s read limit, while the connect limit stays at the client's 7 s.
    std::chrono::milliseconds connect, read;
  } cases[] = {
      {"client's own", 7, 9, 0ms, 7000ms, 9000ms},
      {"zero is the default", 0, 0, 0ms, std::chrono::seconds(HttpClient::kDefaultConnectTimeoutSeconds),
       std::chrono::seconds(HttpClient::kDefaultReadTimeoutSeconds)},
      {"negative is the default", -1, -5, 0ms, std::chrono::seconds(HttpClient::kDefaultConnectTimeoutSeconds),
       std::chrono::seconds(HttpClient::kDefaultReadTimeoutSeconds)},
      {"the request's own", 7, 9, 1500ms, 7000ms, 1500ms},
  };
  for (const Case& c : cases) {
    http->setTimeoutForConnect(c.connectSeconds);
    http->setTimeoutForRead(c.readSeconds);
    send(c.name, "http://127.0.0.1:1/refused", c.asked);  // refused at once: completes promptly
  }
  // Set after sending: no request already sent may see these.
  http->setTimeoutForConnect(1);
  http->setTimeoutForRead(1);
  ASSERT_TRUE(completions(std::size(cases), 3000ms));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpResponse* r = done(c.name);
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->succeeded);
    // The response carries the request as it was sent, with the limits already filled in, so they
    // can be checked without waiting for them to run out.
    EXPECT_EQ(r->request->connectTimeout, c.connect);
    EXPECT_EQ(r->request->readTimeout, c.read);
  }
}

TEST_F(HttpClientTest, ReplyPastTheCapIsCutOffAndFails) {
  constexpr size_t kCap = 256 * 1024;
  constexpr size_t kFlood = 64u << 20;
  struct Case {
    const char* name;
    size_t clientCap, requestCap, bytes;
    bool announce, fits;
  } cases[] = {
      {"announced flood", kCap, 0, kFlood, true, false},    {"unannounced flood", kCap, 0, kFlood, false, false},
      {"the request's cap", 0, kCap, kFlood, false, false}, {"the default cap", 0, 0, kFlood, false, false},
      {"exactly the cap", kCap, 0, kCap, false, true},      {"one past the cap", kCap, 0, kCap + 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server(LoopbackServer::Mode::Flood, "", c.bytes, c.announce);
    ASSERT_TRUE(server.ok());
    // Set for each case, zero included, so that the cap of the case before does not linger.
    HttpClient::getInstance()->setMaxResponseSize(c.clientCap);
    m_done.clear();
    m_doneAt.clear();
    send(c.name, server.url(), 5000ms, c.requestCap);
    ASSERT_TRUE(completions(1, 5000ms));
    const HttpResponse& r = m_done[0];
    // The request's own cap wins, then the client's, then the default. For "the request's cap" the
    // client has 0 and the request 262144, giving 262144.
    const size_t cap = c.requestCap ? c.requestCap : c.clientCap ? c.clientCap : HttpClient::kDefaultMaxResponseBytes;
    EXPECT_EQ(r.request->maxResponseBytes, cap);
    if (c.fits) {
      EXPECT_TRUE(r.succeeded) << r.error;
      EXPECT_EQ(r.body.size(), c.bytes);
      continue;
    }
    EXPECT_FALSE(r.succeeded);
    // A reply that is cut off hands over no partial body.
    EXPECT_EQ(r.body.size(), 0u);
    EXPECT_NE(r.error.find("larger than " + std::to_string(cap) + " bytes"), std::string::npos) << r.error;
    // The transfer stopped: the server could not hand over more than the cap and the socket buffers.
    if (c.bytes == kFlood) {
      // Half the flood is 32 MiB, which leaves ample room for a cap plus socket buffers. The
      // smaller replies skip this check, as they would pass it even if sent whole.
      EXPECT_LT(server.bytesSent(), kFlood / 2);
    }
  }
}

TEST_F(HttpClientTest, OnlyWebSchemesAreFetched) {
  // The file really exists, so the failure comes from the scheme and not from a missing file.
  write(data("secret.txt"), "local file");
  send("file", "file://" + data("secret.txt"));
  ASSERT_TRUE(completions(1, 3000ms));
  EXPECT_FALSE(m_done[0].succeeded);
  EXPECT_EQ(m_done[0].body, "");
}

}  // namespace
