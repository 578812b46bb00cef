#include "platform/web/WebHost.h"

#include <spawn.h>

#include <cctype>
#include <cerrno>

#include "engine/base/Log.h"

// The page's side of these: host_library.js.
extern "C" {
int ferrolin_open_tab(const char* url);
int ferrolin_online();
}

WebHost::WebHost(DesktopHostOptions options) : DesktopHost(std::move(options)) {}

void WebHost::parseBrowserLanguage(const std::string& tag, std::string& language, std::string& country) {
  // "ko-KR", "zh-Hans-CN", "en": the first part is the language, a two-letter part the country.
  std::string lang, region;
  size_t start = 0;
  int part = 0;
  while (start <= tag.size()) {
    size_t end = tag.find_first_of("-_", start);
    if (end == std::string::npos) end = tag.size();
    const std::string piece = tag.substr(start, end - start);
    if (part == 0) {
      lang = piece;
    } else if (piece.size() == 2 && region.empty()) {
      region = piece;
    }
    ++part;
    start = end + 1;
  }
  std::string locale = lang;
  if (!region.empty()) locale += "_" + region;
  DesktopHost::parseLocale(locale.empty() ? "C" : locale, language, country);
}

bool WebHost::openInNewTab(const std::string& what, const std::string& url) {
  if (!isOpenableLink(url)) {
    engine::log("link (%s): %s (not a web address; not opened)", what.c_str(), url.c_str());
    return false;
  }
  engine::log("link (%s): %s (new tab)", what.c_str(), url.c_str());
  return ferrolin_open_tab(url.c_str()) != 0;
}

void WebHost::openUrl(const std::string& url) { openInNewTab("web page", url); }
void WebHost::goUpdate(int store, const std::string& appId) { openInNewTab("update", storeUrl(store, appId)); }
void WebHost::goMarketApp(int store, const std::string& appId) { openInNewTab("store page", storeUrl(store, appId)); }
void WebHost::goGoogleQuandor() {
  openInNewTab("maker's page", "https://play.google.com/store/apps/developer?id=Quandor");
}
void WebHost::goQuandorYouTube() { openInNewTab("maker's videos", "https://www.youtube.com/@Quandor"); }

bool WebHost::checkNet() { return ferrolin_online() != 0; }

// A page starts no programs: the desktop host's opener (never reached here, as every link above
// goes to a new tab) is refused.
extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                            char* const[], char* const[]) {
  return ENOSYS;
}
