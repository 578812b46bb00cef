// The desktop host's online pages: the invitations that came and the players online (F4), the
// server's leaderboard (F5), the notice of an invitation as it comes, and the scripted page input.
//
// The lobby's answers arrive on the transport's network thread and are kept by OnlinePages; the
// next tick draws what changed, on the engine thread.
//
// Page input (DesktopHostOptions::pageInput), one action a line:
//   key f4|f5|up|down|left|right|return|escape   as the window's keys on the pages
//   press BUTTON [TEXT]   a click on the button BUTTON of the first row holding TEXT (scrolled to),
//                         or on the invitation notice's button BUTTON
//   lines                 logs what the open pages show
//   screen                logs the game's screen ("screen: title")
#include <fcntl.h>
#include <json/json.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <sstream>

#include "engine/base/Log.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/desktop/HostOverlay.h"
#include "platform/desktop/MqttTransport.h"
#include "utils/BoundedJson.h"

namespace {

// The lobby's results that end an invitation sent without a match.
bool endsInvitation(const std::string& result) {
  return result == "declined" || result == "offline" || result == "busy" || result == "unknown" || result == "self";
}

std::string commandOf(const std::string& json, std::string* member = nullptr) {
  Json::Value c;
  if (!utils::parseBoundedJson(json, c, utils::kHostEventBounds) || !c.isObject() || !c["command"].isString())
    return "";
  if (member) {
    const Json::Value& who = c[c.isMember("to") ? "to" : "from"];
    *member = who.isString() ? who.asString() : "";
  }
  return c["command"].asString();
}

}  // namespace

bool DesktopHost::isOnlinePageOpen() const { return m_pOverlay && m_pOverlay->isOnlinePageOpen(); }

bool DesktopHost::isInvitationShown() const { return m_pOverlay && m_pOverlay->isInvitationOpen(); }

void DesktopHost::endOnline() {
  if (m_nPageInputFd >= 0) close(m_nPageInputFd);
  m_nPageInputFd = -1;
}

bool DesktopHost::sendOnline(const std::string& command) {
  std::string answer;
  if (!m_pTransport || !m_pTransport->handleCommand(command, answer)) return false;
  if (answer.find("50001") == std::string::npos) return true;
  m_strOnlineNotice = text("online_not_connected", "Not connected to the server");
  return false;
}

void DesktopHost::toggleOnlinePage(OnlinePage page) {
  if (!m_pOverlay) return;
  if (!m_pTransport) {
    makeToastLong(text("online_unavailable", kOnlineNotice));
    return;
  }
  if (isOnlinePageOpen() && m_onlinePage == page) {
    m_pOverlay->closeOnlinePage();
    m_onlinePage = OnlinePage::None;
    return;
  }
  m_onlinePage = page;
  m_nOnlineSelected = -1;
  m_nOnlineFirst = 0;
  m_strOnlineNotice.clear();
  // What the lobby knows now; the page is drawn again when the answer comes.
  sendOnline(page == OnlinePage::Players ? OnlinePages::presenceCommand() : OnlinePages::leaderboardCommand());
  showOnlinePage();
}

void DesktopHost::showOnlinePage(bool keepScroll) {
  if (!m_pOverlay || m_onlinePage == OnlinePage::None) return;
  if (!m_onlinePages.hasTexts())
    m_onlinePages.setTexts([this](const std::string& key, const std::string& fallback) { return text(key, fallback); });
  if (m_onlinePage == OnlinePage::Players) {
    m_onlineRows = m_onlinePages.invitationsPage();
    for (OnlinePages::Row& r : m_onlinePages.playersPage()) m_onlineRows.push_back(std::move(r));
  } else {
    m_onlineRows = m_onlinePages.leaderboardPage();
  }
  HostOverlay::OnlineTexts t;
  t.title = m_onlinePage == OnlinePage::Players ? text("online_players_title", "Play online")
                                                : text("online_board_title", "Online leaderboard");
  t.notice = m_strOnlineNotice;
  t.closeHint = text("online_close", "Up, Down and Return or a click choose; Esc closes");
  int firstButton = -1;
  for (size_t i = 0; i < m_onlineRows.size(); ++i) {
    t.rows.push_back({m_onlineRows[i].text, m_onlineRows[i].button});
    if (firstButton < 0 && !m_onlineRows[i].button.empty()) firstButton = static_cast<int>(i);
  }
  // The selection stays on a button, and (unless the wheel moved the rows) in sight.
  const int count = static_cast<int>(m_onlineRows.size());
  const int shown = HostOverlay::kOnlineRowsShown;
  if (m_nOnlineSelected >= count ||
      (m_nOnlineSelected >= 0 && m_onlineRows[static_cast<size_t>(m_nOnlineSelected)].button.empty()))
    m_nOnlineSelected = -1;
  if (!keepScroll) {
    if (m_nOnlineSelected < 0) m_nOnlineSelected = firstButton;
    if (m_nOnlineSelected >= 0 && m_nOnlineSelected < m_nOnlineFirst) m_nOnlineFirst = m_nOnlineSelected;
    if (m_nOnlineSelected >= m_nOnlineFirst + shown) m_nOnlineFirst = m_nOnlineSelected - shown + 1;
  }
  m_nOnlineFirst = std::max(0, std::min(m_nOnlineFirst, count - shown));
  t.selected = m_nOnlineSelected;
  t.first = m_nOnlineFirst;
  m_pOverlay->openOnlinePage(t);
  if (!m_options.pageInput.empty()) logPageLines();
}

bool DesktopHost::matchCanStartHere() const {
  if (!m_options.screenName) return true;
  // A game of one's own (alone or two at one table) is left first; the title starts the match.
  const std::string screen = m_options.screenName();
  return screen.rfind("single", 0) != 0 && screen.rfind("two", 0) != 0;
}

void DesktopHost::pressOnlineRow(size_t row) {
  if (row >= m_onlineRows.size() || m_onlineRows[row].button.empty()) return;
  m_nOnlineSelected = static_cast<int>(row);
  const OnlinePages::Row r = m_onlineRows[row];
  const std::string& command = r.command;
  std::string who;
  const std::string name = commandOf(command, &who);
  if (name == "acceptinvite" && !matchCanStartHere()) {
    m_strOnlineNotice = text("online_leave_first", "Leave this game first; the invitation waits here");
    showOnlinePage();
    return;
  }
  // An answered invitation leaves the page (and its notice).
  m_onlinePages.click(r);
  if (name == "acceptinvite" || name == "declineinvite") {
    if (who == m_strNoticeFrom && m_pOverlay) m_pOverlay->closeInvitation();
    engine::log("online: %s the invitation from %s", name == "acceptinvite" ? "accepted" : "declined", who.c_str());
  }
  if (name == "invite") {
    m_strInviting = who;
    m_strOnlineNotice.clear();
    engine::log("online: inviting %s", who.c_str());
  }
  sendOnline(command);
  showOnlinePage();
}

void DesktopHost::showInvitationNotice() {
  if (!m_pOverlay) return;
  const std::string game =
      m_nNoticeKind == 4 ? text("wait_4ball", "Four-ball (4 balls)") : text("wait_3ball", "Three-cushion (3 balls)");
  m_pOverlay->openInvitation(text("invite_came", "Invitation"), m_strNoticeFrom + ": " + game,
                             text("invite_accept", "Accept"), text("invite_decline", "Decline"),
                             text("invite_later", "Esc: later (F4 keeps it)"), m_nNoticeSelected);
  if (!m_options.pageInput.empty()) logPageLines();
}

void DesktopHost::answerInvitation(bool accept) {
  if (!isInvitationShown()) return;
  if (accept && !matchCanStartHere()) {
    m_pOverlay->closeInvitation();
    makeToastLong(text("online_leave_first", "Leave this game first; the invitation waits here") + " (F4)");
    return;
  }
  const std::string from = m_strNoticeFrom;
  m_pOverlay->closeInvitation();
  OnlinePages::Row r;
  r.button = accept ? "Accept" : "Decline";
  r.command = accept ? OnlinePages::acceptCommand(from) : OnlinePages::declineCommand(from);
  m_onlinePages.click(r);
  engine::log("online: %s the invitation from %s", accept ? "accepted" : "declined", from.c_str());
  sendOnline(r.command);
  if (isOnlinePageOpen()) showOnlinePage();
}

bool DesktopHost::onlinePageKey(PageKey key) {
  if (isInvitationShown()) {
    if (key == PageKey::Left || key == PageKey::Right || key == PageKey::Up || key == PageKey::Down) {
      m_nNoticeSelected = 1 - m_nNoticeSelected;
      showInvitationNotice();
    } else {
      answerInvitation(m_nNoticeSelected == 0);
    }
    return true;
  }
  if (!isOnlinePageOpen()) return false;
  if (key == PageKey::Return) {
    if (m_nOnlineSelected >= 0) pressOnlineRow(static_cast<size_t>(m_nOnlineSelected));
    return true;
  }
  const int step = key == PageKey::Up ? -1 : key == PageKey::Down ? 1 : 0;
  if (step == 0) return true;
  // To the next row with a button that way, if there is one.
  for (int i = m_nOnlineSelected + step; i >= 0 && i < static_cast<int>(m_onlineRows.size()); i += step) {
    if (m_onlineRows[static_cast<size_t>(i)].button.empty()) continue;
    m_nOnlineSelected = i;
    break;
  }
  showOnlinePage();
  return true;
}

bool DesktopHost::onlinePageBack() {
  if (isInvitationShown()) {
    m_pOverlay->closeInvitation();
    return true;
  }
  if (!isOnlinePageOpen()) return false;
  m_pOverlay->closeOnlinePage();
  m_onlinePage = OnlinePage::None;
  return true;
}

void DesktopHost::scrollOnlinePage(int notches) {
  if (!isOnlinePageOpen() || notches == 0) return;
  const int shown = HostOverlay::kOnlineRowsShown;
  const int count = static_cast<int>(m_onlineRows.size());
  m_nOnlineFirst = std::max(0, std::min(m_nOnlineFirst - 3 * notches, count - shown));
  // The selection follows into the rows shown (none when no button is in sight).
  if (m_nOnlineSelected < m_nOnlineFirst || m_nOnlineSelected >= m_nOnlineFirst + shown) {
    m_nOnlineSelected = -1;
    for (int i = m_nOnlineFirst; i < count && i < m_nOnlineFirst + shown && m_nOnlineSelected < 0; ++i)
      if (!m_onlineRows[static_cast<size_t>(i)].button.empty()) m_nOnlineSelected = i;
  }
  showOnlinePage(true);
}

void DesktopHost::onlineAnswer() {
  const OnlinePages::Answer answer = m_onlinePages.lastAnswer();
  if (answer.serial == m_nAnswerSeen) return;
  m_nAnswerSeen = answer.serial;
  if (!m_onlinePages.hasTexts())
    m_onlinePages.setTexts([this](const std::string& key, const std::string& fallback) { return text(key, fallback); });
  m_strOnlineNotice = m_onlinePages.lastNotice();
  engine::log("online: invitation: %s", m_strOnlineNotice.c_str());
  if (answer.who != m_strInviting) {
    if (answer.result == "gone") makeToastLong(m_strOnlineNotice);
    return;
  }
  if (answer.result == "sent") {
    // Waiting for the answer, as for an opponent; the room's start or the answer ends it.
    if (isOnlinePageOpen()) {
      m_pOverlay->closeOnlinePage();
      m_onlinePage = OnlinePage::None;
    }
    showInvitationWaiting(m_strInviting);
    if (!m_options.pageInput.empty()) logPageLines();
    return;
  }
  m_strInviting.clear();
  // Accepted: the room is being made and the title starts the match; the wait is over.
  if (answer.result == "accepted" && isWaitingShown()) m_pOverlay->closeWaiting();
  if (endsInvitation(answer.result)) {
    const bool waited = isWaitingShown();
    if (waited) m_pOverlay->closeWaiting();
    makeToastLong(m_strOnlineNotice);
    // Back to the players, with the answer on the page.
    if (waited && !isOnlinePageOpen()) toggleOnlinePage(OnlinePage::Players);
    m_strOnlineNotice = m_onlinePages.lastNotice();
  }
}

void DesktopHost::tickOnline() {
  if (m_nPageInputFd >= 0 || !m_options.pageInput.empty()) readPageInput();
  if (!m_bOnlineChanged.exchange(false)) return;
  onlineAnswer();
  std::string from;
  int kind = 3;
  unsigned serial = 0;
  if (m_onlinePages.newestInvitation(from, kind, serial) && serial != m_nInvitationSeen) {
    // The notice comes over whatever is shown; the game has the invitation event meanwhile.
    m_nInvitationSeen = serial;
    m_strNoticeFrom = from;
    m_nNoticeKind = kind;
    m_nNoticeSelected = 0;
    engine::log("online: invitation from %s (%d-ball)", from.c_str(), kind);
    showInvitationNotice();
  } else if (isInvitationShown() && !m_onlinePages.newestInvitation(from, kind, serial)) {
    m_pOverlay->closeInvitation();  // answered on the page, or found gone
  }
  if (isOnlinePageOpen()) showOnlinePage();
}

// ---------------------------------------------------------------------------------------------
// Page input

void DesktopHost::readPageInput() {
  if (m_nPageInputFd < 0) {
    // The file may come later; it is looked for again on the next frame.
    m_nPageInputFd = open(m_options.pageInput.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_nPageInputFd < 0) return;
  }
  char buffer[512];
  ssize_t n;
  while ((n = read(m_nPageInputFd, buffer, sizeof buffer)) > 0) m_strPageInput.append(buffer, static_cast<size_t>(n));
  size_t end;
  while ((end = m_strPageInput.find('\n')) != std::string::npos) {
    const std::string line = m_strPageInput.substr(0, end);
    m_strPageInput.erase(0, end + 1);
    pageInputLine(line);
  }
}

void DesktopHost::pageInputLine(const std::string& line) {
  std::istringstream in(line);
  std::string action, what;
  in >> action >> what;
  std::string rest;
  std::getline(in, rest);
  rest.erase(0, rest.find_first_not_of(' '));
  if (action.empty()) return;
  engine::log("page input: %s", line.c_str());
  if (action == "key") {
    if (what == "f4") {
      toggleOnlinePage(OnlinePage::Players);
    } else if (what == "f5") {
      toggleOnlinePage(OnlinePage::Leaderboard);
    } else if (what == "escape") {
      if (!onlinePageBack()) cancelWaiting();
    } else if (what == "up" || what == "down" || what == "left" || what == "right" || what == "return") {
      onlinePageKey(what == "up"      ? PageKey::Up
                    : what == "down"  ? PageKey::Down
                    : what == "left"  ? PageKey::Left
                    : what == "right" ? PageKey::Right
                                      : PageKey::Return);
    } else {
      engine::log("page input: unknown key %s", what.c_str());
    }
  } else if (action == "press") {
    float x = 0, y = 0;
    bool found = false;
    if (isInvitationShown()) {
      for (int b = 0; b < 2 && !found; ++b) {
        if (what != (b == 0 ? text("invite_accept", "Accept") : text("invite_decline", "Decline"))) continue;
        HostOverlay::invitationButtonCentre(b, x, y);
        found = true;
      }
    } else if (isOnlinePageOpen()) {
      for (size_t i = 0; i < m_onlineRows.size() && !found; ++i) {
        if (m_onlineRows[i].button != what || m_onlineRows[i].text.find(rest) == std::string::npos) continue;
        // Scrolled into sight first, as the wheel would.
        const int row = static_cast<int>(i);
        while (!m_pOverlay->onlineButtonCentre(row, x, y)) {
          const int before = m_nOnlineFirst;
          scrollOnlinePage(row < m_nOnlineFirst ? 1 : -1);
          if (m_nOnlineFirst == before) break;
        }
        found = m_pOverlay->onlineButtonCentre(row, x, y);
      }
    }
    if (found)
      clickAt(x, y);
    else
      engine::log("page input: no button %s %s", what.c_str(), rest.c_str());
  } else if (action == "lines") {
    logPageLines();
  } else if (action == "screen") {
    engine::log("screen: %s", m_options.screenName ? m_options.screenName().c_str() : "(unknown)");
  } else {
    engine::log("page input: unknown action %s", action.c_str());
  }
}

void DesktopHost::logPageLines() {
  if (!m_pOverlay) return;
  for (const std::string& l : m_pOverlay->onlinePageLines()) engine::log("page: %s", l.c_str());
  for (const std::string& l : m_pOverlay->invitationLines()) engine::log("notice: %s", l.c_str());
  for (const std::string& l : m_pOverlay->waitingLines()) engine::log("waiting: %s", l.c_str());
}
