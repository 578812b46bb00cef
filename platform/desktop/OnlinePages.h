#pragma once
// What the desktop host's pages for the lobby's services show: the players online, each with an
// invite button, the invitations that came in, with accept and decline, and the online leaderboard
// with the player's own place. It keeps what the lobby last said (its answers arrive as events on
// the transport's network thread) and gives each page as rows for the host's overlay to draw; a
// button's row carries the host command its click sends (through MqttTransport::handleCommand).
// Every text a player reads comes through the texts given (the game's string tables), each with
// its English wording for a table that lacks it.
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class OnlinePages {
 public:
  struct Row {
    std::string text;
    std::string button;   // "" for a row without one
    std::string command;  // the host command a click on the button sends
  };

  // A text by its key, or `fallback` when there is none. Called on the engine thread only, as the
  // pages and the notice are read there.
  using Texts = std::function<std::string(const std::string& key, const std::string& fallback)>;
  void setTexts(Texts texts);
  bool hasTexts() const;
  // `format` with each "{name}" of `values` replaced by its value ("{name} declined").
  static std::string fill(std::string format, const std::vector<std::pair<std::string, std::string>>& values);

  // An event of the transport; true when it was one of the lobby's answers kept here (the game
  // still gets every event; "googleinviteed" also goes to the game as an invitation).
  bool onEvent(const std::string& eventJson);

  // The pages, top to bottom. The leaderboard is empty until the lobby has answered.
  std::vector<Row> playersPage() const;
  std::vector<Row> invitationsPage() const;
  std::vector<Row> leaderboardPage() const;
  // A click on a row's button: the command to send. An answer to an invitation takes it off the
  // page.
  std::string click(const Row& row);
  // The last answer to an invitation, as a line to show ("bob declined"), worded when it is read;
  // "" before any.
  std::string lastNotice() const;
  size_t pendingInvitations() const;
  // That answer as the lobby gave it: whom it is about, its result ("sent", "declined", "offline",
  // ...), and a count that grows with every answer (0 before any).
  struct Answer {
    std::string who;
    std::string result;
    unsigned serial = 0;
  };
  Answer lastAnswer() const;
  // The invitation that came last while it is still open (false when it was answered or went), and
  // a count that grows with every invitation that comes.
  bool newestInvitation(std::string& from, int& kind, unsigned& serial) const;

  // The host commands behind the pages.
  static std::string presenceCommand();
  static std::string leaderboardCommand();
  static std::string inviteCommand(const std::string& name, int kind);
  static std::string acceptCommand(const std::string& from);
  static std::string declineCommand(const std::string& from);

 private:
  struct Online {
    std::string name;
    std::string state;  // "free", "waiting", "playing"
  };
  struct Invitation {
    std::string from;
    int kind = 3;
  };
  struct Standing {
    std::string name;
    int rating = 0;
    int win3 = 0, lose3 = 0, win4 = 0, lose4 = 0;
  };
  std::string text(const char* key, const char* fallback) const;

  mutable std::mutex m_mutex;  // events come on the network thread, pages are read on the engine thread
  std::vector<Online> m_online;
  std::vector<Invitation> m_invitations;
  std::vector<Standing> m_top;
  Standing m_me;
  int m_nPlace = 0;
  bool m_bBoard = false;
  Texts m_texts;
  Answer m_answer;
  bool m_bAnswerNamed = false;  // the answer named an account (else it is about "that player")
  unsigned m_nInvitations = 0;  // invitations that came
  std::string m_strNewest;      // who sent the last of them
};
