/*
 * Plays a fixed list of HTTP answers to a client while keeping the body of each request it has
 * read. The constructor binds and listens before it starts the worker thread, so a client may
 * connect as soon as ok() is true. The worker reads one request per connection, answers it and
 * closes. The test thread reads the collected bodies under a mutex, and the destructor raises the
 * stop flag and joins the worker.
 */
#pragma once
// A scripted HTTP/1.1 server on the loopback interface, for the clients' tests (game data, pictures).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace caromtest {

// One HTTP/1.1 server on 127.0.0.1 and an ephemeral port. It takes one connection per scripted
// answer, in order, and gives up 5 s after it started, so a client that never comes cannot hang it.
class LoopbackServer {
 public:
  struct Answer {
    int status = 200;
    std::string body;
    bool hangUp = false;  // close the connection without a response
  };

  explicit LoopbackServer(std::vector<Answer> answers) : m_answers(std::move(answers)) {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back which one.
    addr.sin_port = 0;
    int on = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_fd, 4) != 0) {
      ::close(m_fd);
      // ok() is false from here on, and the destructor finds neither a thread to join nor a
      // descriptor to close.
      m_fd = -1;
      return;
    }
    socklen_t len = sizeof addr;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_nPort = ntohs(addr.sin_port);
    m_thread = std::thread([this] { run(); });
  }

  ~LoopbackServer() {
    m_bStop = true;
    // Join before closing: the worker uses m_fd until it sees the flag.
    if (m_thread.joinable()) m_thread.join();
    if (m_fd >= 0) ::close(m_fd);
  }

  bool ok() const { return m_fd >= 0; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(m_nPort); }
  std::string url() const { return base() + "/QuandorGameData/GameData.aspx"; }
  std::vector<std::string> bodies() const {
    std::lock_guard<std::mutex> l(m_mutex);
    return m_bodies;
  }

 private:
  void run() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (const Answer& answer : m_answers) {
      int client = -1;
      while (client < 0 && !m_bStop && std::chrono::steady_clock::now() < deadline) {
        // Waiting in slices of 50 ms lets the loop recheck the stop flag and the deadline.
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) client = ::accept(m_fd, nullptr, nullptr);
      }
      if (client < 0) return;
      serve(client, answer, deadline);
      ::close(client);
    }
  }

  void serve(int client, const Answer& answer, std::chrono::steady_clock::time_point deadline) {
    std::string in;
    size_t headerEnd = std::string::npos;
    size_t need = 0;
    bool continued = false;
    while (!m_bStop && std::chrono::steady_clock::now() < deadline) {
      if (headerEnd == std::string::npos && (headerEnd = in.find("\r\n\r\n")) != std::string::npos) {
        // Steps past the blank line, so headerEnd is the index of the first body byte.
        headerEnd += 4;
        std::string head = in.substr(0, headerEnd);
        for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const size_t cl = head.find("content-length:");
        // 15 is the length of "content-length:". Without that header need stays 0 and the request
        // ends with its head.
        if (cl != std::string::npos) need = std::strtoul(head.c_str() + cl + 15, nullptr, 10);
        // A client that sends this header may hold its body back until it gets the interim answer.
        if (head.find("expect: 100-continue") != std::string::npos && !continued) {
          const char* cont = "HTTP/1.1 100 Continue\r\n\r\n";
          (void)!::send(client, cont, std::strlen(cont), MSG_NOSIGNAL);
          continued = true;
        }
      }
      // A head of 120 bytes with a length of 30 is complete at 150 bytes.
      if (headerEnd != std::string::npos && in.size() >= headerEnd + need) break;
      pollfd p{client, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      char buf[4096];
      const ssize_t n = ::recv(client, buf, sizeof buf, 0);
      if (n <= 0) return;
      in.append(buf, static_cast<size_t>(n));
    }
    if (headerEnd == std::string::npos) return;
    {
      std::lock_guard<std::mutex> l(m_mutex);
      // Stored before the answer goes out, so a client that has its response finds its request in
      // bodies() already. A hang-up is recorded too.
      m_bodies.push_back(in.substr(headerEnd, need));
    }
    if (answer.hangUp) return;
    const std::string out = "HTTP/1.1 " + std::to_string(answer.status) + " X\r\nContent-Type: text/plain\r\n" +
                            "Content-Length: " + std::to_string(answer.body.size()) + "\r\nConnection: close\r\n\r\n" +
                            answer.body;
    (void)!::send(client, out.data(), out.size(), MSG_NOSIGNAL);
  }

  std::vector<Answer> m_answers;
  int m_fd = -1;
  int m_nPort = 0;
  std::atomic<bool> m_bStop{false};
  std::thread m_thread;
  mutable std::mutex m_mutex;
  std::vector<std::string> m_bodies;
};

}  // namespace caromtest
