/*
 * Turns each bridge call into a call of a static Java method and brings the answer back as a plain
 * C++ value. A call goes through lookup, which finds the calling thread's environment (attaching
 * the thread if needed), the cached class and the method id; then the arguments are converted, the
 * method runs and a raised exception is cleared. Failures never reach the caller as errors: void
 * calls do nothing, the others answer 0, false or an empty string. The VM pointer and the class
 * cache are shared by all threads, so setJavaVM has to run before the first call can get through.
 */
#include "platform/jni/JniHost.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/bridge/TextUtf16.h"

namespace {

const char* const kHostClass = "com/quandor/util/JniMethods";
const char* const kGdprClass = "com/quandor/util/GdprManager";

// Atomic because getEnv may read it on one thread while setJavaVM stores it on another.
std::atomic<JavaVM*> g_vm{nullptr};
std::mutex g_classMutex;
// Global references of the host classes, resolved once with the library's class loader.
struct HostClass {
  const char* name;
  // Null until the first successful lookup, then kept; read and written under g_classMutex.
  jclass cls;
};
HostClass g_classes[] = {{kHostClass, nullptr}, {kGdprClass, nullptr}};

// Detaches a thread that this library attached, when the thread ends.
struct ThreadAttachment {
  // Stays null on threads that were already attached, such as Java's own, so the destructor leaves
  // those alone.
  JavaVM* vm = nullptr;
  ~ThreadAttachment() {
    if (vm) vm->DetachCurrentThread();
  }
};
thread_local ThreadAttachment t_attachment;

// JNI allows very few calls while an exception is pending, so one has to be cleared before the
// next lookup or call.
void clearPending(JNIEnv* env) {
  if (env->ExceptionCheck()) env->ExceptionClear();
}

// Deletes a local reference when it goes out of scope.
class LocalRef {
 public:
  // Takes over the reference; null is accepted and ignored on destruction. Deleting early matters
  // on threads attached from native code: no return to Java frees their local references, so they
  // would pile up until the thread detaches.
  LocalRef(JNIEnv* env, jobject obj) : m_env(env), m_obj(obj) {}
  ~LocalRef() {
    if (m_obj) m_env->DeleteLocalRef(m_obj);
  }
  LocalRef(const LocalRef&) = delete;
  LocalRef& operator=(const LocalRef&) = delete;
  jobject get() const { return m_obj; }

 private:
  JNIEnv* m_env;
  jobject m_obj;
};

// Returns the cached class or looks it up under the lock, so two threads cannot both create a
// global reference. A failed lookup is not remembered, and the next call tries again.
jclass resolveHostClass(JNIEnv* env, const char* name = kHostClass) {
  std::lock_guard<std::mutex> lock(g_classMutex);
  for (HostClass& c : g_classes) {
    // Compares addresses, not text: callers must pass kHostClass or kGdprClass themselves. An
    // equal string stored elsewhere could match no entry and give null.
    if (c.name != name) continue;
    if (c.cls) return c.cls;
    jclass local = env->FindClass(name);
    if (!local) {
      clearPending(env);
      return nullptr;
    }
    // FindClass gives a local reference, valid only on this thread and for the current native
    // call; the global one can be used from any thread later.
    c.cls = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return c.cls;
  }
  return nullptr;
}

// A resolved static method of the host class, or nothing (no VM, no class, no such method;
// any exception the lookup raised is cleared).
struct StaticMethod {
  // Belongs to the thread that did the lookup, so a StaticMethod is used at once and not stored or
  // handed to another thread.
  JNIEnv* env = nullptr;
  jclass cls = nullptr;
  jmethodID id = nullptr;
  explicit operator bool() const { return id != nullptr; }
};

// The fields are filled in only after every step has succeeded, so a result that tests true has a
// usable env, class and id. An exception already pending on entry is dropped as well.
StaticMethod lookup(const char* name, const char* signature, const char* className = kHostClass) {
  StaticMethod m;
  JNIEnv* env = JniHost::getEnv();
  if (!env) return m;
  clearPending(env);
  jclass cls = resolveHostClass(env, className);
  if (!cls) return m;
  // The signature must match the Java declaration exactly: "(I)I" takes an int and returns an int,
  // and the same name declared with a long is not found.
  jmethodID id = env->GetStaticMethodID(cls, name, signature);
  if (!id) {
    clearPending(env);
    return m;
  }
  m.env = env;
  m.cls = cls;
  m.id = id;
  return m;
}

// True when the call raised; the exception is cleared so later calls work.
bool failed(JNIEnv* env) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionClear();
  return true;
}

void callVoid(const char* name) {
  StaticMethod m = lookup(name, "()V");
  if (!m) return;
  m.env->CallStaticVoidMethod(m.cls, m.id);
  failed(m.env);
}

void callVoidString(const char* name, const std::string& text, const char* className = kHostClass) {
  StaticMethod m = lookup(name, "(Ljava/lang/String;)V", className);
  if (!m) return;
  LocalRef arg(m.env, JniHost::toJString(m.env, text));
  // A null reference means the Java string could not be created; the call is skipped and the
  // exception cleared.
  if (!arg.get()) {
    failed(m.env);
    return;
  }
  m.env->CallStaticVoidMethod(m.cls, m.id, static_cast<jstring>(arg.get()));
  failed(m.env);
}

void callVoidIntString(const char* name, int n, const std::string& text) {
  StaticMethod m = lookup(name, "(ILjava/lang/String;)V");
  if (!m) return;
  LocalRef arg(m.env, JniHost::toJString(m.env, text));
  if (!arg.get()) {
    failed(m.env);
    return;
  }
  // The arguments pass through C varargs, which check no types, so the casts keep them in step
  // with the signature.
  m.env->CallStaticVoidMethod(m.cls, m.id, static_cast<jint>(n), static_cast<jstring>(arg.get()));
  failed(m.env);
}

std::string callString(const char* name, const char* className = kHostClass) {
  StaticMethod m = lookup(name, "()Ljava/lang/String;", className);
  if (!m) return std::string();
  // The result is owned before the exception check, so it is released on each way out.
  LocalRef result(m.env, m.env->CallStaticObjectMethod(m.cls, m.id));
  if (failed(m.env)) return std::string();
  return JniHost::fromJString(m.env, static_cast<jstring>(result.get()));
}

}  // namespace

JniHost* JniHost::getInstance() {
  static JniHost host;
  return &host;
}

// Uses GetEnv directly and so never attaches the calling thread; if that thread is unknown to the
// VM, the classes wait for the first lookup. Storing null makes later bridge calls return their
// defaults.
void JniHost::setJavaVM(JavaVM* vm) {
  g_vm.store(vm);
  if (!vm) return;
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) == JNI_OK && env) {
    resolveHostClass(env, kHostClass);
    resolveHostClass(env, kGdprClass);
  }
}

JavaVM* JniHost::getJavaVM() { return g_vm.load(); }

JNIEnv* JniHost::getEnv() {
  JavaVM* vm = g_vm.load();
  if (!vm) return nullptr;
  JNIEnv* env = nullptr;
  jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
  if (rc == JNI_OK) return env;
  // Only a detached thread can be helped by attaching; other errors, such as an unsupported
  // version, give null.
  if (rc != JNI_EDETACHED) return nullptr;
  if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
  // Set only after a successful attach, so the thread's exit undoes exactly the attachments made
  // here. Later calls on this thread get JNI_OK above.
  t_attachment.vm = vm;
  return env;
}

// Goes through UTF-16 because JNI's own UTF functions use a modified form: a character outside the
// basic plane, two units here, would come out as six bytes instead of the standard four. Null,
// empty and failed reads all give an empty string.
std::string JniHost::fromJString(JNIEnv* env, jstring text) {
  if (!env || !text) return std::string();
  const jsize len = env->GetStringLength(text);
  if (len <= 0) return std::string();
  std::u16string units(static_cast<size_t>(len), u'\0');
  env->GetStringRegion(text, 0, len, reinterpret_cast<jchar*>(&units[0]));
  if (failed(env)) return std::string();
  return utf16ToUtf8(units);
}

jstring JniHost::toJString(JNIEnv* env, const std::string& utf8) {
  if (!env) return nullptr;
  const std::u16string units = utf8ToUtf16(utf8);
  // The length is passed explicitly in UTF-16 units, so no terminator is needed and an empty text
  // makes an empty Java string, not null.
  return env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
}

void JniHost::createMidAd() { callVoid("createMidAd"); }
void JniHost::createFullAD() { callVoid("createFullAD"); }

int JniHost::showMidAd(int placement) {
  StaticMethod m = lookup("showMidAd", "(I)I");
  if (!m) return 0;
  jint h = m.env->CallStaticIntMethod(m.cls, m.id, static_cast<jint>(placement));
  // A 0 can be Java's own answer or a failed call; the caller cannot tell them apart.
  return failed(m.env) ? 0 : static_cast<int>(h);
}

void JniHost::hideMidAd() { callVoid("hideMidAd"); }
void JniHost::showFullAd() { callVoid("showFullAd"); }

void JniHost::showAd(int placement) {
  StaticMethod m = lookup("showAd", "(I)V");
  if (!m) return;
  m.env->CallStaticVoidMethod(m.cls, m.id, static_cast<jint>(placement));
  failed(m.env);
}

void JniHost::hideAd() { callVoid("hideAd"); }
void JniHost::goUpdate(int store, const std::string& appId) { callVoidIntString("goUpdate", store, appId); }
void JniHost::goMarketApp(int store, const std::string& appId) { callVoidIntString("goMarketApp", store, appId); }
void JniHost::goGoogleQuandor() { callVoid("goGoogleQuandor"); }
void JniHost::goQuandorYouTube() { callVoid("goQuandorYouTube"); }
void JniHost::goshare() { callVoid("goshare"); }
void JniHost::openUrl(const std::string& url) { callVoidString("openUrl", url); }

void JniHost::sendTrackerInfo(const std::string& category, const std::string& action, const std::string& label,
                              const std::string& name, int64_t value) {
  StaticMethod m =
      lookup("sendTrackerInfo", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;J)V");
  if (!m) return;
  LocalRef a(m.env, toJString(m.env, category));
  LocalRef b(m.env, toJString(m.env, action));
  LocalRef c(m.env, toJString(m.env, label));
  LocalRef d(m.env, toJString(m.env, name));
  // All four strings must exist; if one is missing, nothing is sent, and the LocalRefs still
  // release the others.
  if (!a.get() || !b.get() || !c.get() || !d.get()) {
    failed(m.env);
    return;
  }
  m.env->CallStaticVoidMethod(m.cls, m.id, static_cast<jstring>(a.get()), static_cast<jstring>(b.get()),
                              static_cast<jstring>(c.get()), static_cast<jstring>(d.get()), static_cast<jlong>(value));
  failed(m.env);
}

void JniHost::sendTrackerScreenInfo(const std::string& screen) { callVoidString("sendTrackerScreenInfo", screen); }
void JniHost::makeToast(const std::string& text) { callVoidString("makeToast", text); }
void JniHost::makeToastLong(const std::string& text) { callVoidString("makeToastLong", text); }

bool JniHost::checkNet() {
  StaticMethod m = lookup("checkNet", "()Z");
  if (!m) return false;
  jboolean on = m.env->CallStaticBooleanMethod(m.cls, m.id);
  // A check that could not be made counts as no network.
  return failed(m.env) ? false : on == JNI_TRUE;
}

std::string JniHost::getCountry() { return callString("getCountry"); }
std::string JniHost::getLanguage() { return callString("getLanguage"); }
std::string JniHost::getDeviceId() { return callString("getDeviceId"); }
std::string JniHost::getPhoneNumber() { return callString("getPhoneNumber"); }

void JniHost::vibrate(int64_t ms) {
  StaticMethod m = lookup("vibrate", "(J)V");
  if (!m) return;
  // J in the signature is a 64-bit long, so the value must be passed as a jlong.
  m.env->CallStaticVoidMethod(m.cls, m.id, static_cast<jlong>(ms));
  failed(m.env);
}

// Returns Java's immediate answer to the message. An empty string may mean a failed call, a null
// answer or an empty one.
std::string JniHost::qdPlayGameMessage(const std::string& json) {
  StaticMethod m = lookup("qdPlayGameMessage", "(Ljava/lang/String;)Ljava/lang/String;");
  if (!m) return std::string();
  LocalRef arg(m.env, toJString(m.env, json));
  if (!arg.get()) {
    failed(m.env);
    return std::string();
  }
  LocalRef result(m.env, m.env->CallStaticObjectMethod(m.cls, m.id, static_cast<jstring>(arg.get())));
  if (failed(m.env)) return std::string();
  return fromJString(m.env, static_cast<jstring>(result.get()));
}

// The consent calls name their class explicitly, since the helpers otherwise use kHostClass.
std::string JniHost::gdpr_getCountry() { return callString("gdpr_getCountry", kGdprClass); }
void JniHost::gdpr_openUrl(const std::string& url) { callVoidString("gdpr_openUrl", url, kGdprClass); }
