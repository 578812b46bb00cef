/*
 * Replaces the platform side of HostBridge with a log and a set of stored answers. Each override
 * appends its name and arguments to the log, and those that return a value then read what a setter
 * stored. A test sets the answers first, runs the code, and then looks at the log through calls(),
 * callsTo() or countOf(). Log and answers share one mutex that is not recursive, so record() has
 * to release it before an override locks it again for its answer.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/bridge/HostBridge.h"

// A host that records every call and answers from a script, for tests and for runs without a
// real host. Thread-safe: calls may come from any thread.
class RecordingHost : public HostBridge {
 public:
  struct Call {
    // The name of the override as spelled in the class, which is what callsTo() and countOf()
    // match exactly.
    std::string method;
    std::vector<std::string> args;  // every argument as text (numbers in decimal)
  };

  // Scripted replies. Methods with a result answer the value set here (default otherwise);
  // qdPlayGameMessage answers queued replies first, then the fixed reply.
  void setShowMidAdHeight(int h) {
    lock_t l(m_mutex);
    m_nMidAdHeight = h;
  }
  // The host reports no network until a test turns it on.
  void setNet(bool on) {
    lock_t l(m_mutex);
    m_bNet = on;
  }
  // Sets the answer of gdpr_getCountry() as well as getCountry().
  void setCountry(const std::string& s) {
    lock_t l(m_mutex);
    m_strCountry = s;
  }
  void setLanguage(const std::string& s) {
    lock_t l(m_mutex);
    m_strLanguage = s;
  }
  void setDeviceId(const std::string& s) {
    lock_t l(m_mutex);
    m_strDeviceId = s;
  }
  void setPhoneNumber(const std::string& s) {
    lock_t l(m_mutex);
    m_strPhone = s;
  }
  void setGameMessageReply(const std::string& s) {
    lock_t l(m_mutex);
    m_strGameReply = s;
  }
  // Each queued reply is used once, in the order queued, while the fixed reply stays until it is
  // replaced.
  void queueGameMessageReply(const std::string& s) {
    lock_t l(m_mutex);
    m_gameReplies.push_back(s);
  }

  // Returns a copy, so a test can go through it while other threads are still recording.
  std::vector<Call> calls() const {
    lock_t l(m_mutex);
    return m_calls;
  }
  std::vector<Call> callsTo(const std::string& method) const {
    lock_t l(m_mutex);
    std::vector<Call> out;
    for (const Call& c : m_calls)
      if (c.method == method) out.push_back(c);
    return out;
  }
  // Takes no lock of its own: callsTo() locks the mutex, and holding it here would deadlock.
  size_t countOf(const std::string& method) const { return callsTo(method).size(); }
  // Clears the log only. Stored answers and queued replies remain, so a test can count afresh
  // between steps without setting them again.
  void clearCalls() {
    lock_t l(m_mutex);
    m_calls.clear();
  }

  void createMidAd() override { record("createMidAd", {}); }
  void createFullAD() override { record("createFullAD", {}); }
  int showMidAd(int placement) override {
    // Recorded before the lock is taken, since record() locks the same mutex. The methods below
    // that return a value keep this order. The height is the same for every placement.
    record("showMidAd", {std::to_string(placement)});
    lock_t l(m_mutex);
    return m_nMidAdHeight;
  }
  void hideMidAd() override { record("hideMidAd", {}); }
  void showFullAd() override { record("showFullAd", {}); }
  void showAd(int placement) override { record("showAd", {std::to_string(placement)}); }
  void hideAd() override { record("hideAd", {}); }
  void goUpdate(int store, const std::string& appId) override { record("goUpdate", {std::to_string(store), appId}); }
  void goMarketApp(int store, const std::string& appId) override {
    record("goMarketApp", {std::to_string(store), appId});
  }
  void goGoogleQuandor() override { record("goGoogleQuandor", {}); }
  void goQuandorYouTube() override { record("goQuandorYouTube", {}); }
  void goshare() override { record("goshare", {}); }
  void openUrl(const std::string& url) override { record("openUrl", {url}); }
  void sendTrackerInfo(const std::string& category, const std::string& action, const std::string& label,
                       const std::string& name, int64_t value) override {
    record("sendTrackerInfo", {category, action, label, name, std::to_string(value)});
  }
  void sendTrackerScreenInfo(const std::string& screen) override { record("sendTrackerScreenInfo", {screen}); }
  void makeToast(const std::string& text) override { record("makeToast", {text}); }
  void makeToastLong(const std::string& text) override { record("makeToastLong", {text}); }
  bool checkNet() override {
    record("checkNet", {});
    lock_t l(m_mutex);
    return m_bNet;
  }
  std::string getCountry() override {
    record("getCountry", {});
    lock_t l(m_mutex);
    return m_strCountry;
  }
  std::string getLanguage() override {
    record("getLanguage", {});
    lock_t l(m_mutex);
    return m_strLanguage;
  }
  std::string getDeviceId() override {
    record("getDeviceId", {});
    lock_t l(m_mutex);
    return m_strDeviceId;
  }
  std::string getPhoneNumber() override {
    record("getPhoneNumber", {});
    lock_t l(m_mutex);
    return m_strPhone;
  }
  void vibrate(int64_t ms) override { record("vibrate", {std::to_string(ms)}); }
  // The consent class answers the same device country.
  std::string gdpr_getCountry() override {
    // Logged under its own name, so countOf("getCountry") does not include these calls.
    record("gdpr_getCountry", {});
    lock_t l(m_mutex);
    return m_strCountry;
  }
  void gdpr_openUrl(const std::string& url) override { record("gdpr_openUrl", {url}); }
  std::string qdPlayGameMessage(const std::string& json) override {
    record("qdPlayGameMessage", {json});
    lock_t l(m_mutex);
    // With A and B queued and F fixed, four calls answer A, B, F, F.
    if (!m_gameReplies.empty()) {
      // Copied out before pop_front(), which destroys the element.
      std::string r = m_gameReplies.front();
      m_gameReplies.pop_front();
      return r;
    }
    return m_strGameReply;
  }

 private:
  using lock_t = std::lock_guard<std::mutex>;
  // Must be called without the mutex held. The arguments come by value so that they can be moved
  // into the log.
  void record(const char* method, std::vector<std::string> args) {
    lock_t l(m_mutex);
    m_calls.push_back(Call{method, std::move(args)});
  }

  // Mutable so that the const readers can lock it.
  mutable std::mutex m_mutex;
  std::vector<Call> m_calls;
  int m_nMidAdHeight = 0;
  bool m_bNet = false;
  std::string m_strCountry, m_strLanguage, m_strDeviceId, m_strPhone;
  // Unless a test sets another reply, game messages are answered with this JSON object.
  std::string m_strGameReply = "{\"ret_code\": \"0\"}";
  std::deque<std::string> m_gameReplies;
};
