// Native methods of com.quandor.util.NativeMethods and the library's load hook.
#include <jni.h>

#include "platform/bridge/Bridge.h"
#include "platform/entry/NativeEntry.h"
#include "platform/jni/JniHost.h"

extern "C" {

// The VM is stored first, so the host classes are looked up on the loading thread, and the bridge
// is installed before NativeOnLoad, so whatever that call starts already finds a host to talk to.
// NativeOnLoad's own result is dropped: the VM reads the version returned here, which is the same
// one JniHost asks GetEnv for.
JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
  JniHost::setJavaVM(vm);
  setHostBridge(JniHost::getInstance());
  NativeOnLoad(vm);
  return JNI_VERSION_1_4;
}

JNIEXPORT void JNI_OnUnload(JavaVM* /*vm*/, void* /*reserved*/) {
  // Takes the bridge down only if it is still this one; a different host installed since then
  // stays in place.
  if (getHostBridge() == JniHost::getInstance()) setHostBridge(nullptr);
}

// The entry points answer 0 so that hosts declaring them as int or as void both work.

JNIEXPORT jint JNICALL Java_com_quandor_util_NativeMethods_NativeContinueGame(JNIEnv*, jclass, jboolean flag) {
  // A jboolean is an unsigned byte, so comparing with JNI_FALSE turns each nonzero value into
  // true.
  NativeContinueGame(flag != JNI_FALSE);
  return 0;
}

JNIEXPORT jint JNICALL Java_com_quandor_util_NativeMethods_NativeSetSoundMuteOn(JNIEnv*, jclass) {
  NativeSetSoundMuteOn();
  return 0;
}

JNIEXPORT jint JNICALL Java_com_quandor_util_NativeMethods_NativeSetSoundMuteOff(JNIEnv*, jclass) {
  NativeSetSoundMuteOff();
  return 0;
}

JNIEXPORT jint JNICALL Java_com_quandor_util_NativeMethods_NativeSetSoundResume(JNIEnv*, jclass) {
  NativeSetSoundResume();
  return 0;
}

JNIEXPORT jint JNICALL Java_com_quandor_util_NativeMethods_NativeGoEnd(JNIEnv*, jclass) {
  NativeGoEnd();
  return 0;
}

JNIEXPORT jint JNICALL Java_com_quandor_util_NativeMethods_NativeCountryCode(JNIEnv*, jclass, jint code) {
  NativeCountryCode(static_cast<int>(code));
  return 0;
}

JNIEXPORT jint JNICALL Java_com_quandor_util_NativeMethods_NativeSetCloudReset(JNIEnv*, jclass, jboolean flag) {
  NativeSetCloudReset(flag != JNI_FALSE);
  return 0;
}

JNIEXPORT jboolean JNICALL Java_com_quandor_util_NativeMethods_NativeGetCloudReset(JNIEnv*, jclass) {
  // Here the caller needs the answer itself, so the result is a jboolean and not the fixed 0.
  return NativeGetCloudReset() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jint JNICALL Java_com_quandor_util_NativeMethods_NativeSetPause(JNIEnv*, jclass) {
  NativeSetPause();
  return 0;
}

JNIEXPORT jint JNICALL Java_com_quandor_util_NativeMethods_NativeQdPlayGameMessageEnd(JNIEnv* env, jclass,
                                                                                      jstring message) {
  // The text is copied into a UTF-8 std::string first, so nothing beyond this call depends on the
  // Java reference. A null message arrives as an empty string.
  NativeQdPlayGameMessageEnd(JniHost::fromJString(env, message));
  return 0;
}

JNIEXPORT jint JNICALL Java_com_quandor_util_NativeMethods_NativeSurfaceCreated(JNIEnv*, jclass, jint width,
                                                                                jint height) {
  NativeSurfaceCreated(static_cast<int>(width), static_cast<int>(height));
  return 0;
}

}  // extern "C"
