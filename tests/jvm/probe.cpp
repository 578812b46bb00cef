// Test-only natives of com.quandor.util.BridgeProbe. Linked against libcarom_jni.so so that it
// drives the very bridge and queue the host library holds.
#include <jni.h>

#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/AppManager.h"
#include "engine/actions/TransitionScene.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "platform/bridge/Bridge.h"
#include "scene/Ball3PlayScene.h"

namespace {

// Copies a Java byte array into a string. Text crosses this boundary as raw bytes, which avoids
// the modified UTF-8 of JNI string calls and keeps embedded zeros. A null array gives an empty
// string, and since the region call copies, there is nothing to release afterwards.
std::string bytes(JNIEnv* env, jbyteArray array) {
  if (!array) return std::string();
  const jsize n = env->GetArrayLength(array);
  std::string out(static_cast<size_t>(n), '\0');
  if (n > 0) env->GetByteArrayRegion(array, 0, n, reinterpret_cast<jbyte*>(&out[0]));
  return out;
}

// The reverse of bytes(). NewByteArray returns null when it cannot allocate, and that null is
// passed on without touching the array.
jbyteArray toBytes(JNIEnv* env, const std::string& s) {
  jbyteArray out = env->NewByteArray(static_cast<jsize>(s.size()));
  if (out && !s.empty())
    env->SetByteArrayRegion(out, 0, static_cast<jsize>(s.size()), reinterpret_cast<const jbyte*>(s.data()));
  return out;
}

std::vector<std::string> args(JNIEnv* env, jobjectArray array) {
  std::vector<std::string> out;
  if (!array) return out;
  const jsize n = env->GetArrayLength(array);
  for (jsize i = 0; i < n; ++i) {
    auto item = static_cast<jbyteArray>(env->GetObjectArrayElement(array, i));
    out.push_back(bytes(env, item));
    // Each element fetched creates a local reference; dropping it here keeps a long list from
    // filling the local reference table.
    env->DeleteLocalRef(item);
  }
  return out;
}

// A missing argument reads as an empty string, so string parameters may be left off the end of the
// list.
std::string arg(const std::vector<std::string>& a, size_t i) { return i < a.size() ? a[i] : std::string(); }
// The argument must be present and start with a number: std::stoi throws on the empty string that
// arg() gives for a missing index.
int argInt(const std::vector<std::string>& a, size_t i) { return std::stoi(arg(a, i)); }

// Calls the native function registered under fn and gives its result as text. Functions with
// nothing to return give an empty string, numbers go through to_string and booleans become "true"
// or "false". A name not in the table yields "?unknown function" instead of failing.
std::string run(const std::string& fn, const std::vector<std::string>& a) {
  using F = std::function<std::string(const std::vector<std::string>&)>;
  // Built once, on the first call, and then shared. The lambdas capture nothing and the table is
  // const, so the worker thread in callOnNativeThread can use it too.
  static const std::map<std::string, F> table = {
      {"createMidAd",
       [](auto&) {
         createMidAd();
         return std::string();
       }},
      {"createFullAD",
       [](auto&) {
         createFullAD();
         return std::string();
       }},
      {"showMidAd", [](auto& a) { return std::to_string(showMidAd(argInt(a, 0))); }},
      {"hideMidAd",
       [](auto&) {
         hideMidAd();
         return std::string();
       }},
      {"showFullAd",
       [](auto&) {
         showFullAd();
         return std::string();
       }},
      {"showAd",
       [](auto& a) {
         showAd(argInt(a, 0));
         return std::string();
       }},
      {"hideAd",
       [](auto&) {
         hideAd();
         return std::string();
       }},
      {"goUpdate",
       [](auto& a) {
         goUpdate(argInt(a, 0), arg(a, 1));
         return std::string();
       }},
      {"goMarketApp",
       [](auto& a) {
         goMarketApp(argInt(a, 0), arg(a, 1));
         return std::string();
       }},
      {"gomyapp",
       [](auto&) {
         gomyapp();
         return std::string();
       }},
      {"goGoogleQuandor",
       [](auto&) {
         goGoogleQuandor();
         return std::string();
       }},
      {"goQuandorYouTube",
       [](auto&) {
         goQuandorYouTube();
         return std::string();
       }},
      {"goshare",
       [](auto&) {
         goshare();
         return std::string();
       }},
      {"openUrl",
       [](auto& a) {
         openUrl(arg(a, 0));
         return std::string();
       }},
      {"sendTrackerInfo",
       [](auto& a) {
         // The fifth argument must parse as an integer, because std::stoll throws on empty or
         // non-numeric text.
         sendTrackerInfo(arg(a, 0), arg(a, 1), arg(a, 2), arg(a, 3), std::stoll(arg(a, 4)));
         return std::string();
       }},
      {"sendTrackerScreenInfo",
       [](auto& a) {
         sendTrackerScreenInfo(arg(a, 0));
         return std::string();
       }},
      {"toast",
       [](auto& a) {
         toast(arg(a, 0));
         return std::string();
       }},
      {"toastLong",
       [](auto& a) {
         toastLong(arg(a, 0));
         return std::string();
       }},
      {"checkNet", [](auto&) { return std::string(checkNet() ? "true" : "false"); }},
      {"getDeviceCountry", [](auto&) { return getDeviceCountry(); }},
      {"getDeviceLanguage", [](auto&) { return getDeviceLanguage(); }},
      {"getDeviceId", [](auto&) { return getDeviceId(); }},
      {"getPhoneNumber", [](auto&) { return getPhoneNumber(); }},
      {"gdpr_getCountry",
       [](auto&) {
         // The two gdpr entries call the host bridge directly, so they check for a missing bridge
         // themselves; this one then answers with an empty string.
         HostBridge* host = getHostBridge();
         return host ? host->gdpr_getCountry() : std::string();
       }},
      {"gdpr_openUrl",
       [](auto& a) {
         if (HostBridge* host = getHostBridge()) host->gdpr_openUrl(arg(a, 0));
         return std::string();
       }},
      {"vibrateJNI",
       [](auto& a) {
         vibrateJNI(std::stoll(arg(a, 0)));
         return std::string();
       }},
      {"qdPlayGameMessage",
       [](auto& a) {
         Json::Value command(Json::objectValue);
         command["command"] = arg(a, 0);
         Json::FastWriter writer;
         // FastWriter ends its output with a line feed, so the text returned to Java carries one
         // after the JSON.
         return writer.write(qdPlayGameMessage(command));
       }},
  };
  auto it = table.find(fn);
  return it == table.end() ? std::string("?unknown function") : it->second(a);
}

// Runs fn up to times times and returns the last result. With an env it looks for a pending Java
// exception after each round and stops at the first, marking the result with a leading "!",
// because most JNI calls are not allowed while one is pending. A null env skips that check, and
// zero times gives an empty string.
std::string runChecked(JNIEnv* env, const std::string& fn, const std::vector<std::string>& a, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) {
    result = run(fn, a);
    if (env && env->ExceptionCheck()) return "!" + result;
  }
  return result;
}

std::string javaString(JNIEnv* env, jstring s) {
  const char* utf = env->GetStringUTFChars(s, nullptr);  // ASCII names only
  // The characters belong to the JVM until released, so they are copied before the release below.
  std::string out(utf);
  env->ReleaseStringUTFChars(s, utf);
  return out;
}

}  // namespace

extern "C" {

// The basic route from Java: the name and arguments become C++ strings, runChecked() makes one
// call through the table, and the result goes back as bytes.
JNIEXPORT jbyteArray JNICALL Java_com_quandor_util_BridgeProbe_call(JNIEnv* env, jclass, jstring fn, jobjectArray a) {
  return toBytes(env, runChecked(env, javaString(env, fn), args(env, a), 1));
}

JNIEXPORT jbyteArray JNICALL Java_com_quandor_util_BridgeProbe_callRepeated(JNIEnv* env, jclass, jstring fn,
                                                                            jobjectArray a, jint times) {
  // The arguments are converted once and reused in every round, so repeated rounds add no
  // references from this conversion.
  return toBytes(env, runChecked(env, javaString(env, fn), args(env, a), times));
}

JNIEXPORT jbyteArray JNICALL Java_com_quandor_util_BridgeProbe_callOnNativeThread(JNIEnv* env, jclass, jstring fn,
                                                                                  jobjectArray a) {
  // Name and arguments are converted before the worker starts, because a JNIEnv and its local
  // references are valid only on their own thread.
  const std::string name = javaString(env, fn);
  const std::vector<std::string> list = args(env, a);
  std::string result;
  JavaVM* vm = nullptr;
  env->GetJavaVM(&vm);
  std::thread worker([&] {
    JNIEnv* probeEnv = nullptr;
    // GetEnv gives JNI_OK only for a thread already attached to the JVM. A new std::thread is not,
    // so the bridge has to cope with a caller that has no env; if the thread were attached, the
    // result would say so instead of running the call.
    const bool knownBefore = vm->GetEnv(reinterpret_cast<void**>(&probeEnv), JNI_VERSION_1_4) == JNI_OK;
    // Passes a null env because this thread has none of its own to check for exceptions.
    result = knownBefore ? "?thread already attached" : runChecked(nullptr, name, list, 1);
  });
  // The lambda writes result by reference, so the join must come before it is read or goes out of
  // scope.
  worker.join();
  return toBytes(env, result);
}

// Counts what is left after repeated calls: resets the watch list in JniMethods, makes the calls,
// then asks for the number still live. A missing class or method gives -1, which cannot be
// mistaken for a count.
JNIEXPORT jint JNICALL Java_com_quandor_util_BridgeProbe_leakCheck(JNIEnv* env, jclass, jstring fn, jobjectArray a,
                                                                   jint times) {
  jclass host = env->FindClass("com/quandor/util/JniMethods");
  if (!host) return -1;
  jmethodID reset = env->GetStaticMethodID(host, "resetWatched", "()V");
  jmethodID live = env->GetStaticMethodID(host, "liveWatched", "()I");
  if (!reset || !live) return -1;
  // The reset has to come before the calls, or objects watched earlier would be counted as theirs.
  env->CallStaticVoidMethod(host, reset);
  if (env->ExceptionCheck()) return -1;
  const std::string result = runChecked(env, javaString(env, fn), args(env, a), times);
  jint count = env->CallStaticIntMethod(host, live);
  if (env->ExceptionCheck()) count = -1;
  env->DeleteLocalRef(host);
  return result.empty() || result[0] != '!' ? count : -2;
}

JNIEXPORT void JNICALL Java_com_quandor_util_BridgeProbe_setDirectories(JNIEnv* env, jclass, jbyteArray root,
                                                                        jbyteArray writable) {
  engine::FileUtils::getInstance()->setResourceRoot(bytes(env, root));
  engine::FileUtils::getInstance()->setWritablePath(bytes(env, writable));
}

JNIEXPORT jint JNICALL Java_com_quandor_util_BridgeProbe_queueCount(JNIEnv*, jclass) {
  return static_cast<jint>(vantelo::AppManager::getQdPlayGameMessageCount());
}

JNIEXPORT jobjectArray JNICALL Java_com_quandor_util_BridgeProbe_queueSnapshot(JNIEnv* env, jclass) {
  // Works on one copy of the queue, so the array length and its elements agree even if the queue
  // changes meanwhile.
  const std::vector<std::string> all = vantelo::AppManager::copyQdPlayGameMessages();
  // "[B" is the JNI name for byte[], making the result a byte[][].
  jclass byteArrayClass = env->FindClass("[B");
  jobjectArray out = env->NewObjectArray(static_cast<jsize>(all.size()), byteArrayClass, nullptr);
  for (size_t i = 0; i < all.size(); ++i) {
    jbyteArray item = toBytes(env, all[i]);
    env->SetObjectArrayElement(out, static_cast<jsize>(i), item);
    // The array now holds the item, so the local reference can go; otherwise one would pile up per
    // message.
    env->DeleteLocalRef(item);
  }
  env->DeleteLocalRef(byteArrayClass);
  return out;
}

JNIEXPORT void JNICALL Java_com_quandor_util_BridgeProbe_clearQueue(JNIEnv*, jclass) {
  vantelo::AppManager::clearQdPlayGameMessages();
}

JNIEXPORT jboolean JNICALL Java_com_quandor_util_BridgeProbe_getBoolSetting(JNIEnv* env, jclass, jstring key,
                                                                            jboolean def) {
  engine::UserDefault* store = engine::UserDefault::getInstance();
  // The singleton may hold values from an earlier read, so it is told to reload before the lookup.
  store->reload();
  return store->getBoolForKey(javaString(env, key), def != JNI_FALSE) ? JNI_TRUE : JNI_FALSE;
}

// Frames of the engine in virtual time on the calling thread (the one that made the launch).
JNIEXPORT void JNICALL Java_com_quandor_util_BridgeProbe_runFrames(JNIEnv*, jclass, jint n, jfloat dt) {
  engine::Director* director = engine::Director::getInstance();
  // Every frame gets the same dt, so 60 frames of 1/60 add up to 1 without waiting; a count of
  // zero or less runs none.
  for (jint i = 0; i < n; ++i) director->mainLoop(dt);
}

// The manager's flags and the match's host byte by name; -1 for an unknown name or no manager.
JNIEXPORT jint JNICALL Java_com_quandor_util_BridgeProbe_managerState(JNIEnv* env, jclass, jstring key) {
  vantelo::AppManager* app = vantelo::AppManager::existingAppManager();
  if (!app) return -1;
  const std::string k = javaString(env, key);
  if (k == "signedIn") return app->isSignedIn();
  if (k == "titleShown") return app->isTitleShown();
  if (k == "playShown") return app->isPlayShown();
  if (k == "inviteReceived") return app->isInviteReceived();
  if (k == "loginInvited") return app->isLoginInvited();
  if (k == "matchHost") return app->isMatchHost() ? 1 : 0;
  if (k == "gamemode" || k == "gamekind") {
    // What the play scene on screen (or fading in) was made to play.
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (auto* fade = dynamic_cast<engine::TransitionScene*>(running)) running = fade->getInScene();
    if (!running) return -1;
    for (engine::Node* child : running->getChildren()) {
      if (auto* play = dynamic_cast<vantelo::Ball3PlayScene*>(child)) {
        const vantelo::Ball3PlaySceneDef& def = play->getDefinition();
        return k == "gamemode" ? static_cast<int>(def.mode) : static_cast<int>(def.kind);
      }
    }
    return -1;
  }
  return -1;
}

}  // extern "C"
