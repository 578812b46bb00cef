#pragma once
// The host a browser page provides: the desktop host's answers (toasts drawn over the game, no
// advertising, the local sign-in under a name, achievements and best scores kept in the writable
// directory and shown on their page), with links opened in a new tab of the browser, the network
// state the browser reports, and sharing through the page's clipboard.
#include <string>

#include "platform/desktop/DesktopHost.h"

class WebHost : public DesktopHost {
 public:
  explicit WebHost(DesktopHostOptions options);

  void openUrl(const std::string& url) override;
  void goUpdate(int store, const std::string& appId) override;
  void goMarketApp(int store, const std::string& appId) override;
  void goGoogleQuandor() override;
  void goQuandorYouTube() override;
  bool checkNet() override;

  // The page's language and country ("ko-KR" -> "ko", "KR"; Chinese keeps its region: "zh_CN").
  static void parseBrowserLanguage(const std::string& tag, std::string& language, std::string& country);
  // Links the page opens: web addresses only, each in a new tab without access to this page.
  // False (logged) for anything else.
  static bool openInNewTab(const std::string& what, const std::string& url);
};
