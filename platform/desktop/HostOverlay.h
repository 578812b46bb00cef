#pragma once
// What the desktop host draws above the game (the director's notification node): toasts, one at a
// time for their time as a phone shows them, the game service page listing the achievements and
// the best scores, which covers the game until it is closed, and the waiting panel shown while the
// service looks for an opponent (what is looked for, the time waited, and a cancel button); the
// online pages (rows of text, some with a button) and the notice of an invitation that came.
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Node.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class GameServiceStore;

class HostOverlay : public engine::Node {
 public:
  static constexpr float kShortToastSeconds = 2.0f;
  static constexpr float kLongToastSeconds = 3.5f;

  static HostOverlay* create();
  bool init() override;

  // Queued behind the toast being shown.
  void showToast(const std::string& text, float seconds);
  // Advances the toasts by dt seconds of real time (they run on while the game is paused).
  void tick(float dt);
  // The toast on screen ("" for none) and how many wait behind it.
  std::string currentToast() const;
  size_t queuedToasts() const { return m_toasts.size(); }

  // The page over the whole design area; opening it again shows the store's current contents.
  // `player` is the line under the title ("Mira, signed in").
  void openServicePage(const GameServiceStore& store, const std::string& player);
  void closeServicePage();
  bool isServicePageOpen() const { return m_pPage != nullptr; }
  // Every line of the page, top to bottom, each row as "title: state" (empty when closed).
  std::vector<std::string> servicePageLines() const { return m_pageLines; }

  // The help page over the whole design area: the rules of both games with their pictures, and the
  // controls, one line each (long ones wrap).
  struct HelpTexts {
    std::string title, controlsTitle, closeHint;
    std::vector<std::string> rules;     // the 3-ball game, the 4-ball game, then the common rules
    std::vector<std::string> controls;  // one "keys: what they do" a line
    std::vector<std::string> pictures;  // drawn side by side below the two games' rules
  };
  void openHelpPage(const HelpTexts& texts);
  void closeHelpPage();
  bool isHelpPageOpen() const { return m_pHelp != nullptr; }
  std::vector<std::string> helpPageLines() const { return m_helpLines; }

  // The settings page over the whole design area: one row a setting, "label" over "< value >", the
  // selected row lit; opened again with new values it is drawn anew.
  struct SettingsTexts {
    std::string title, closeHint;
    std::vector<std::pair<std::string, std::string>> rows;  // label, value
    int selected = 0;
  };
  void openSettingsPage(const SettingsTexts& texts);
  void closeSettingsPage();
  bool isSettingsPageOpen() const { return m_pSettings != nullptr; }
  std::vector<std::string> settingsPageLines() const { return m_settingsLines; }
  // The row under a design point (-1 for none), and whether the point is on its right half.
  int settingsRowAt(float x, float y, bool* rightHalf) const;

  static constexpr const char* kCancelText = "Cancel (Esc)";
  // The waiting panel over the whole design area: `heading` ("Looking for an opponent"), `what`
  // (the game kind, or who was invited) and the time waited, counted by tick().
  void openWaiting(const std::string& heading, const std::string& what, const std::string& waitedWord = "Waiting",
                   const std::string& cancelText = kCancelText);
  void closeWaiting();
  bool isWaitingOpen() const { return m_pWaiting != nullptr; }
  float waitedSeconds() const { return m_fWaited; }
  // Its lines top to bottom (the time as "Waiting 0:07"), the cancel button's last; empty when closed.
  std::vector<std::string> waitingLines() const;
  // Whether a design point lies on the cancel button.
  bool isOnWaitingCancel(float x, float y) const;

  // An online page over the whole design area: its title, rows of text top to bottom with a button
  // on the right where a row has one (the selected row lit), a notice line under them and the way
  // out. kOnlineRowsShown rows show at once, from `first` on; opened again it is drawn anew.
  struct OnlineRow {
    std::string text;
    std::string button;  // "" for none
  };
  struct OnlineTexts {
    std::string title, notice, closeHint;
    std::vector<OnlineRow> rows;
    int selected = -1;  // a row, or -1
    int first = 0;      // the first row shown
  };
  static constexpr int kOnlineRowsShown = 13;
  void openOnlinePage(const OnlineTexts& texts);
  void closeOnlinePage();
  bool isOnlinePageOpen() const { return m_pOnline != nullptr; }
  // The texts on the page as its labels hold them, top to bottom; a row's button is on its row's
  // line as "  [Invite]". Empty when closed.
  std::vector<std::string> onlinePageLines() const;
  // The row whose button lies under a design point (-1 for none), and the centre of a shown row's
  // button (false when that row has none on screen).
  int onlineButtonAt(float x, float y) const;
  bool onlineButtonCentre(int row, float& x, float& y) const;

  // The notice of an invitation: a heading, who invites to what, and two buttons (accept, decline),
  // the selected one lit; over the game and every page but the toasts.
  void openInvitation(const std::string& heading, const std::string& what, const std::string& accept,
                      const std::string& decline, const std::string& hint, int selected);
  void closeInvitation();
  bool isInvitationOpen() const { return m_pInvitation != nullptr; }
  // Its texts as its labels hold them; empty when closed.
  std::vector<std::string> invitationLines() const;
  // 0 for the accept button under a design point, 1 for decline, -1 for neither; and their centres.
  int invitationButtonAt(float x, float y) const;
  static void invitationButtonCentre(int button, float& x, float& y);

 private:
  struct Toast {
    std::string text;
    float seconds;
  };
  void showNextToast();
  engine::Label* addLine(engine::Node* parent, const std::string& text, float size, float x, float y,
                         bool rightAligned);

  std::deque<Toast> m_toasts;        // waiting
  engine::Node* m_pToast = nullptr;  // child while one is shown
  std::string m_strToast;
  float m_fToastLeft = 0;
  engine::Node* m_pPage = nullptr;  // child while open
  std::vector<std::string> m_pageLines;
  engine::Node* m_pSettings = nullptr;  // child while open
  std::vector<std::string> m_settingsLines;
  size_t m_nSettingsRows = 0;
  engine::Node* m_pHelp = nullptr;  // child while open
  std::vector<std::string> m_helpLines;
  engine::Node* m_pWaiting = nullptr;  // child while open
  engine::Label* m_pWaitedLabel = nullptr;
  std::vector<std::string> m_waitingLines;  // heading and what is looked for
  std::string m_strWaitedWord;
  std::string m_strCancel;
  float m_fWaited = 0;
  int m_nWaitedShown = -1;            // whole seconds on the label
  engine::Node* m_pOnline = nullptr;  // child while open
  struct ShownButton {
    int row;
    float x, y;
  };
  std::vector<ShownButton> m_onlineButtons;
  engine::Node* m_pInvitation = nullptr;  // child while open
};
