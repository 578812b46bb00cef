#pragma once

#include <jni.h>

#include <string>

#include "platform/bridge/HostBridge.h"

// HostBridge over JNI: every call goes to a static method of com/quandor/util/JniMethods (the
// consent calls to com/quandor/util/GdprManager).
class JniHost : public HostBridge {
 public:
  static JniHost* getInstance();

  // Keeps the VM for every later call and resolves the host class with the loader of the
  // library (threads attached later only see the system class loader).
  static void setJavaVM(JavaVM* vm);
  static JavaVM* getJavaVM();
  // The calling thread's environment; a thread the VM does not know is attached and is
  // detached again when it exits. Null without a VM.
  static JNIEnv* getEnv();

  static std::string fromJString(JNIEnv* env, jstring text);       // real UTF-8
  static jstring toJString(JNIEnv* env, const std::string& utf8);  // local reference

  void createMidAd() override;
  void createFullAD() override;
  int showMidAd(int placement) override;
  void hideMidAd() override;
  void showFullAd() override;
  void showAd(int placement) override;
  void hideAd() override;
  void goUpdate(int store, const std::string& appId) override;
  void goMarketApp(int store, const std::string& appId) override;
  void goGoogleQuandor() override;
  void goQuandorYouTube() override;
  void goshare() override;
  void openUrl(const std::string& url) override;
  void sendTrackerInfo(const std::string& category, const std::string& action, const std::string& label,
                       const std::string& name, int64_t value) override;
  void sendTrackerScreenInfo(const std::string& screen) override;
  void makeToast(const std::string& text) override;
  void makeToastLong(const std::string& text) override;
  bool checkNet() override;
  std::string getCountry() override;
  std::string getLanguage() override;
  std::string getDeviceId() override;
  std::string getPhoneNumber() override;
  void vibrate(int64_t ms) override;
  std::string qdPlayGameMessage(const std::string& json) override;
  // Static methods of com/quandor/util/GdprManager.
  std::string gdpr_getCountry() override;
  void gdpr_openUrl(const std::string& url) override;
};
