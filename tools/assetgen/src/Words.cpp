/*
 * Supplies the picture words in English, Korean and Japanese, and the list of languages to draw.
 * The words sit in one fixed table built at first use, which word() searches by key; languages()
 * builds its list from the layout's kPictureLanguages, so the folders come from there.
 */
#include "Words.h"

#include <map>
#include <stdexcept>

#include "app/ResourceLayout.h"

namespace assetgen {

namespace {

// Fill in all three texts for a new entry: word() makes a std::string from the chosen pointer,
// which must not be null.
struct Entry {
  const char* en;
  const char* ko;
  const char* ja;
};

const std::map<std::string, Entry>& table() {
  static const std::map<std::string, Entry> t = {
      {"yes", {"YES", "예", "はい"}},
      {"no", {"NO", "아니오", "いいえ"}},
      {"ok", {"OK", "확인", "OK"}},
      {"menu", {"MENU", "메뉴", "メニュー"}},
      {"retry", {"RETRY", "다시 하기", "リトライ"}},
      {"continue", {"CONTINUE", "계속하기", "つづける"}},
      {"sound_on", {"SOUND ON", "사운드 ON", "サウンド ON"}},
      {"sound_off", {"SOUND OFF", "사운드 OFF", "サウンド OFF"}},
      {"single", {"SINGLE PLAY", "혼자 하기", "ひとりで遊ぶ"}},
      {"two", {"2 PLAYERS", "2인 플레이", "ふたりで遊ぶ"}},
      {"multi", {"ONLINE MATCH", "온라인 대전", "オンライン対戦"}},
      {"more_games", {"MORE GAMES", "더 많은 게임", "その他のゲーム"}},
      {"ranking", {"RANKING", "랭킹", "ランキング"}},
      {"achievements", {"ACHIEVEMENTS", "업적", "実績"}},
      {"sign_in", {"SIGN IN", "로그인", "サインイン"}},
      {"sign_out", {"SIGN OUT", "로그아웃", "サインアウト"}},
      {"more", {"MORE", "더보기", "もっと見る"}},
      {"continue_q", {"CONTINUE?", "계속할까요?", "つづけますか？"}},
      {"score", {"SCORE", "점수", "スコア"}},
      {"best", {"BEST", "최고", "ベスト"}},
      {"share", {"SHARE", "공유", "シェア"}},
      {"three_ball", {"3 BALL", "3구", "3つ玉"}},
      {"four_ball", {"4 BALL", "4구", "4つ玉"}},
      {"three_rule", {"three cushion", "쓰리쿠션", "スリークッション"}},
      {"four_rule", {"four ball", "4구 게임", "四つ玉"}},
  };
  return t;
}

}  // namespace

std::string word(const std::string& key, Lang lang) {
  auto it = table().find(key);
  if (it == table().end()) throw std::runtime_error("no word for " + key);
  switch (lang) {
    case Lang::Kor:
      return it->second.ko;
    case Lang::Ja:
      return it->second.ja;
    // English leaves the switch by break, so the return after it also serves a value outside the
    // enum's names.
    case Lang::En:
      break;
  }
  return it->second.en;
}

const char* langCode(Lang lang) {
  switch (lang) {
    case Lang::Kor:
      return "ko";
    case Lang::Ja:
      return "ja";
    case Lang::En:
      break;
  }
  return "en";
}

const std::vector<LangInfo>& languages() {
  static const std::vector<LangInfo> l = [] {
    std::vector<LangInfo> out;
    for (const vantelo::layout::PictureLanguage& p : vantelo::layout::kPictureLanguages) {
      const std::string code = p.code;
      // A code other than ko or ja falls to Lang::En, so a language added to the layout is drawn
      // with English words until it gets a case here.
      const Lang lang = code == "ko" ? Lang::Kor : code == "ja" ? Lang::Ja : Lang::En;
      out.push_back({lang, p.folder, p.code});
    }
    return out;
  }();
  return l;
}

}  // namespace assetgen
