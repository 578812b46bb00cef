#pragma once

#include <functional>
#include <string>
#include <utility>

#include "utils/UVarEncrypt.h"

namespace vantelo {

// Device values and what the game-data server pushes: versions, notices, gifts, cross links.
class VarList : public UVarEncrypt {
 public:
  static constexpr int kAppVersion = 30;

  static VarList* getInstance();
  static void purgeSharedVarLIst();

  VarList();
  ~VarList() override = default;

  bool init();
  void setInitVar();  // device id, phone number, country, language from the host
  void checkVarList();
  void checkNotify();
  // The notice picture's file name: the part of its address after the last '/' when that is a
  // plain name, else "" (the notice then has no picture).
  std::string notifyImageFileName() const;
  void checkGift();
  void parseGameVar();
  void parseGameUpdateVar();
  void parseNotifyTxt(const std::string& json);
  void parseNotifyUrl(const std::string& json);

  // Region member of the server's game and update variables for the device country:
  // "kr", "jp" or "us" ("kr" for every other country).
  std::string regionKey() const;
  // Language member of the notice texts: "ko", "ja" or "en".
  std::string languageKey() const;

  void setSVR_VAR_DeviceId(const std::string& v);
  std::string getSVR_VAR_DeviceId() const;
  void setSVR_VAR_PhoneNo(const std::string& v);
  std::string getSVR_VAR_PhoneNo() const;
  void setSVR_VAR_Country(const std::string& v);
  std::string getSVR_VAR_Country() const;
  void setSVR_VAR_Language(const std::string& v);
  std::string getSVR_VAR_Language() const;
  void setSVR_VAR_Version(int v);
  int getSVR_VAR_Version() const;
  void setSVR_VAR_AID(const std::string& v);
  std::string getSVR_VAR_AID() const;
  void setSVR_VAR_Notify_Kind(int v);
  int getSVR_VAR_Notify_Kind() const;
  void setSVR_VAR_Notify_TxtValue(const std::string& v);
  std::string getSVR_VAR_Notify_TxtValue() const;
  void setSVR_VAR_Notify_ImgValue(const std::string& v);
  std::string getSVR_VAR_Notify_ImgValue() const;
  void setSVR_VAR_Notify_Link(const std::string& v);
  std::string getSVR_VAR_Notify_Link() const;
  void setSVR_VAR_Game_Var(const std::string& v);
  std::string getSVR_VAR_Game_Var() const;
  void setSVR_VAR_GameUpdate_Var(const std::string& v);
  std::string getSVR_VAR_GameUpdate_Var() const;
  void setSVR_Gift_Kind(int v);
  int getSVR_Gift_Kind() const;
  void setSVR_Gift_Value(const std::string& v);
  std::string getSVR_Gift_Value() const;
  void setCrossOn(bool on);
  bool getCrossOn() const;
  void setCross_Svr_OK(bool ok);
  bool getCross_Svr_OK() const;
  void setCross_ImgUrl(const std::string& url, int n);
  std::string getCross_ImgUrl(int n) const;
  void setCross_Link(const std::string& link, int n);
  std::string getCross_Link(int n) const;
  void setSVR_VAR_Option_Update_Version(int v);
  int getSVR_VAR_Option_Update_Version() const;
  void setSVR_VAR_Option_Update_AID(const std::string& v);
  std::string getSVR_VAR_Option_Update_AID() const;
  void setSVR_VAR_Option_Update_VALUE(const std::string& v);
  std::string getSVR_VAR_Option_Update_VALUE() const;

  // Fetches the notice picture into the writable directory under the given file name; set by
  // the promotion code that owns the image downloader (no download without it).
  using DownloadImageFunc = std::function<void(const std::string& url, const std::string& fileName)>;
  void setDownloadImageFunc(DownloadImageFunc fn) { m_fnDownloadImage = std::move(fn); }

  // The title has run its version check in this process.
  bool getVersionChecked() const { return m_bVersionChecked; }
  void setVersionChecked(bool checked) { m_bVersionChecked = checked; }
  // Evaluated by checkVarList(): this application is recent enough; an optional update exists.
  bool getVersionOk() const { return m_bVersionOk; }
  bool getOptionUpdate() const { return m_bOptionUpdate; }
  // Evaluated by checkNotify(): the notice has a text; it has a picture.
  bool getNotifyTxt() const { return m_bNotifyTxt; }
  bool getNotifyImg() const { return m_bNotifyImg; }

 private:
  DownloadImageFunc m_fnDownloadImage;

  bool m_bVersionChecked;
  bool m_bVersionOk;
  bool m_bOptionUpdate;
  bool m_bNotifyTxt;
  bool m_bNotifyImg;
};

}  // namespace vantelo
