#pragma once
// What the title checks as it is entered: the application version against the server's variables
// (a mandatory or an optional update question), the server's notice, once per run, and the
// promotions from the second launch on, at every entry.
#include <list>
#include <memory>
#include <string>

namespace vantelo {

class TitleScene;

// One notice record of the title.
struct TitleNotice {
  std::string m_strText;
  std::string m_strLink;
};

class TitleEntryChecks {
 public:
  explicit TitleEntryChecks(TitleScene* title);

  // Takes the server's promotion links into the promotion manager, once per run.
  void takePromotions();
  void checkVarVersion();
  void versionErrorOk();
  void versionErrorCancel();
  void optionUpdateOk();
  void optionUpdateCancel();
  void notifyClicked();
  void checkPopUpProcess();
  void crossYes();
  void crossNo();

 private:
  TitleScene* m_pTitle;  // the owner
  std::unique_ptr<std::list<TitleNotice>> m_pNoticeList;
  std::string m_strCrossStoreId;  // the store page of the promotion shown
};

}  // namespace vantelo
