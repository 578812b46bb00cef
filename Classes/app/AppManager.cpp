/*
 * Holds the game's shared state in one reference-counted manager: sounds, texts, settings, clock,
 * save record, game-data requests and multiplayer events. The host appends event texts to a locked
 * queue that outlives the manager; a scheduled timer takes them one by one on the engine thread
 * and hands them to the registered listeners, the manager among them. Changes to the save record
 * are turned into masked text and passed to the writer's thread, and are waited for while the
 * director is paused. Once purged, the manager is not built again until
 * resetSharedAppManagerForNewRun() is called.
 */
#include "app/AppManager.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>

#include "app/AppFlags.h"
#include "app/JsonText.h"
#include "app/SaveData.h"
#include "app/SceneFactory.h"
#include "app/VarList.h"
#include "app/WritableFiles.h"
#include "engine/actions/TransitionScene.h"
#include "engine/base/AtomicFile.h"
#include "engine/base/Log.h"
#include "engine/base/ReadFile.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/io/AudioEngine.h"
#include "engine/io/Dictionary.h"
#include "engine/io/FileUtils.h"
#include "engine/io/HttpClient.h"
#include "engine/io/SaveWriter.h"
#include "engine/io/UserDefault.h"
#include "multiplayer/PlayerDataInfo.h"
#include "platform/bridge/Bridge.h"
#include "ui/UiSound.h"
#include "utils/SeedCipher.h"
#include "utils/UMutex.h"
#include "utils/base64.h"

namespace vantelo {

namespace {

AppManager* s_pSharedAppManager = nullptr;
// Tells "not built yet" from "already gone", since the pointer is null in both cases; without it a
// late caller during shutdown would build a second manager.
bool s_bAppManagerPurged = false;

const char* const kSaveFileName = "qdgames.sav";
const char* const kDownListName = "kdownlist.lst";
// Downloaded pictures live in a folder of their own, so the list can name nothing else of ours.
const char* const kDownImgDir = "downimg/";
// Larger files than these are not the game's: they are refused before they cost memory.
const size_t kMaxSaveFileBytes = 64 * 1024;
const size_t kMaxDownListBytes = 256 * 1024;
// In seconds. Times 1000 it is 253402300799000, which a 64-bit integer holds easily, so
// setSvrTimeMs() can multiply once it has clamped the value.
const long long kLatestServerTime = 253402300799LL;  // 9999-12-31 23:59:59
const char* const kSoundCatalogue = "raw/SoundEffects.plist";
const char* const kSoundDir = "mfx/";

// A timer is found again by its key together with the manager as target, so these three texts must
// stay different from each other.
const char* const kTickKey = "AppManager::tick";
const char* const kMessageTimerKey = "AppManager::gameMessageTimer";
const char* const kAgreeCheckKey = "AppManager::checkAndroidAgree";

// getstringData() returns a reference, so its "not found" answer needs an object that outlives the
// call.
const std::string kEmptyText;

// The multiplayer event queue outlives any one manager: the host may deliver before the
// manager exists and after it is gone. Never destroyed, so a late host thread finds it intact.
UMutex& queueMutex() {
  // A function-local static is built on first use under the language's own locking, so a host
  // thread that arrives first needs no set-up beforehand.
  static UMutex* mutex = new UMutex();
  return *mutex;
}
std::deque<std::string>& queue() {
  static auto* q = new std::deque<std::string>();
  return *q;
}

// Holds the queue mutex for as long as the object lives, so early returns release it too. The
// methods that create one do not call each other, which keeps the mutex from being locked twice by
// one thread.
class QueueLock {
 public:
  QueueLock() { queueMutex().Lock(); }
  ~QueueLock() { queueMutex().Unlock(); }
  QueueLock(const QueueLock&) = delete;
  QueueLock& operator=(const QueueLock&) = delete;
};

engine::UserDefault* settings() { return engine::UserDefault::getInstance(); }

// In the background (the director paused) the process may be ended at any moment: a save asked for
// then is on disk before the call returns. Otherwise the writer's thread takes it and no frame waits.
void waitWhileInBackground() {
  // current() may give null, and then there is nothing to wait for.
  const engine::Director* director = engine::Director::current();
  if (director && director->isPaused()) engine::SaveWriter::shared().waitUntilIdle();
}

// A failed write is only logged: the setters built on this return nothing, so their callers do not
// learn of it.
void flushSettings(const char* key) {
  if (!settings()->flushInBackground()) engine::log("AppManager: the setting \"%s\" could not be written to disk", key);
  waitWhileInBackground();
}

void storeBool(const char* key, bool value) {
  settings()->setBoolForKey(key, value);
  flushSettings(key);
}

void storeInt(const char* key, int value) {
  settings()->setIntegerForKey(key, value);
  flushSettings(key);
}

// For n = 7 the key is USERACHIV7. The longest int takes 11 characters, so with the 9 letters and
// the closing zero 21 of the 32 bytes are used.
std::string achievementKey(int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "USERACHIV%d", n);
  return buf;
}

// Compares the first count characters only; a text that ends sooner does not match. "ko_KR"
// matches "ko" with count 2, while "zh" fails against "zh_CN" with count 5 at its third character.
// A count of 0 matches everything.
bool equalsNoCase(const std::string& text, size_t count, const char* expected) {
  for (size_t i = 0; i < count; ++i) {
    if (i >= text.size() || !expected[i]) return false;
    // std::tolower() is defined only for values of unsigned char and EOF, so bytes above 127 must
    // be cast before they are passed.
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(expected[i])))
      return false;
  }
  return true;
}

std::string writablePath(const std::string& name) { return engine::FileUtils::getInstance()->getWritablePath() + name; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Singleton

AppManager* AppManager::sharedAppManager() {
  // Gives null once the manager has been purged, which is why AppDelegate tests the result before
  // using it in its callbacks.
  if (!s_pSharedAppManager && !s_bAppManagerPurged) {
    // The pointer is set before init() runs, so code reached from init() that asks for the shared
    // manager gets this one instead of starting another.
    s_pSharedAppManager = new AppManager();
    s_pSharedAppManager->init();
  }
  return s_pSharedAppManager;
}

// Unlike sharedAppManager() this never builds a manager, so the result is null before the first
// use as well as after a purge.
AppManager* AppManager::existingAppManager() { return s_pSharedAppManager; }
bool AppManager::wasPurged() { return s_bAppManagerPurged; }

void AppManager::purgeSharedAppManager() {
  AppManager* app = s_pSharedAppManager;
  // Whatever must reach the save file before the application goes does it now, while the manager
  // is still there to take it.
  if (app) app->runTeardownHooks();
  // Pointer and flag change before release(), so code reached from the destructor that asks for
  // the shared manager gets null and not an object half taken apart. A second purge finds null and
  // does no more than set the flag again.
  s_pSharedAppManager = nullptr;
  s_bAppManagerPurged = true;
  if (app) app->release();
}

// Keeps at most one hook per owner. A new hook replaces the old one in place and so keeps its turn
// in the running order; an empty one removes the entry, or changes nothing when the owner is
// unknown.
void AppManager::setTeardownHook(const void* owner, std::function<void()> hook) {
  for (auto it = m_teardownHooks.begin(); it != m_teardownHooks.end(); ++it) {
    if (it->first != owner) continue;
    if (hook)
      it->second = std::move(hook);
    else
      m_teardownHooks.erase(it);
    // Leaving at once also keeps the loop from advancing an iterator that erase() has made
    // invalid.
    return;
  }
  if (hook) m_teardownHooks.emplace_back(owner, std::move(hook));
}

void AppManager::runTeardownHooks() {
  // Each runs once; a hook may drop itself or others meanwhile.
  std::vector<std::pair<const void*, std::function<void()>>> hooks;
  // The swap empties the member first, so a hook that calls setTeardownHook() edits the member and
  // leaves the list walked below undisturbed.
  hooks.swap(m_teardownHooks);
  for (auto& hook : hooks) hook.second();
}

// Lifts the block that a purge leaves behind, so the next sharedAppManager() call builds a new
// manager and reads the save file again.
void AppManager::resetSharedAppManagerForNewRun() {
  purgeSharedAppManager();
  s_bAppManagerPurged = false;
}

// SaveData and the match-host byte are allocated here and freed by the destructor; most other
// owned objects come from init(). m_pMutex points at the process-wide queue mutex, which the
// manager does not own and must not delete.
AppManager::AppManager()
    : m_svrTimeMs(0),
      m_pMyInfo(nullptr),
      m_pOppInfo(nullptr),
      m_pStringDict(nullptr),
      m_pSoundDict(nullptr),
      m_pSoundLoaded(nullptr),
      m_pMainLayer(nullptr),
      m_pListeners(nullptr),
      m_bMessageHold(false),
      m_bLoginInvited(false),
      m_bInviteReceived(false),
      m_bTitleShown(false),
      m_bPlayShown(false),
      m_bSignedIn(false),
      m_pMatchHost(new unsigned char(0)),
      m_pSaveData(new SaveData()),
      m_pMutex(&queueMutex()),
      m_bScheduled(false),
      m_bSaveBlocked(false),
      m_bSaveDamageTold(false) {
  m_tmNow = utils::_timeData();
}

bool AppManager::init() {
  m_bMessageHold = false;
  // Writes killed half-way leave their temporary files; nothing else writes these files yet.
  engine::removeStaleTempFiles(writablePath(kSaveFileName));
  engine::removeStaleTempFiles(engine::UserDefault::getInstance()->getFilePath());
  // The argument is in seconds, whatever the method's name suggests. This reading of the device
  // clock serves until connectDoorEnd() accepts a time from the server.
  setSvrTimeMs(static_cast<long long>(std::time(nullptr)) + 32400);

  // Has to precede stringLoad(), which asks VarList for the language to choose the text file.
  VarList::getInstance()->setInitVar();

  if (!m_pMyInfo) m_pMyInfo = new PlayerDataInfo();
  if (!m_pOppInfo) m_pOppInfo = new PlayerDataInfo();
  // The list must exist before the next line, because addQdPlayGameListener() silently ignores a
  // listener while there is no list.
  if (!m_pListeners) m_pListeners = new std::vector<QdPlayGameListener*>();
  addQdPlayGameListener(this);

  soundLoad();
  stringLoad();
  utils::srand();

  m_bLoginInvited = false;
  m_bInviteReceived = false;
  m_bTitleShown = false;
  m_bPlayShown = false;
  m_bSignedIn = false;

  // Comes after stringLoad(), since a damaged save file is reported with a text from the string
  // table, and before the counts are copied into m_pMyInfo.
  loadSaveData();
  m_pMyInfo->setWinLose(m_pSaveData->getWin3(), m_pSaveData->getLose3(), m_pSaveData->getWin4(),
                        m_pSaveData->getLose4());

  // Stored anew at every start, so a false set during one run lasts only until the next init().
  setYoutubeShowOn(true);
  // The UI kit's widgets play their sounds through us while we are alive.
  setUiSoundHook([this](const std::string& key) { playSoundEffect(key); });

  engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
  scheduler->schedule([this](float dt) { tick(dt); }, this, kTickKey, 1.0f / 60.0f);
  // One event is handled per call, so at 0.02 seconds the queue drains by about 50 events a second
  // at best.
  scheduler->schedule([this](float dt) { gameMessageTimer(dt); }, this, kMessageTimerKey, 0.02f);
  m_bScheduled = true;
  return true;
}

AppManager::~AppManager() {
  // The teardown waits for the saves asked for: they are on disk when the application has gone.
  engine::SaveWriter::shared().waitUntilIdle();
  // The hook captures this manager, so it has to go before the sound tables it uses are freed.
  setUiSoundHook(nullptr);
  checkDownImgFiles();
  // Needs the catalogue and the loaded flags, both of which are deleted further down.
  soundUnLoad();
  removeQdPlayGameListener(this);
  engine::safeRelease(m_pOppInfo);
  engine::safeRelease(m_pMyInfo);
  delete m_pSoundDict;
  m_pSoundDict = nullptr;
  delete m_pSoundLoaded;
  m_pSoundLoaded = nullptr;
  delete m_pStringDict;
  m_pStringDict = nullptr;
  // The timer callbacks capture this manager; left scheduled, they would run on a freed object.
  // The flag also covers the agreement check, which is scheduled separately from the timers of
  // init().
  if (m_bScheduled) {
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    scheduler->unschedule(kTickKey, this);
    scheduler->unschedule(kMessageTimerKey, this);
    scheduler->unschedule(kAgreeCheckKey, this);
  }
  // Events nobody has handled are dropped with the manager that should have seen them. What the
  // host appends after this point stays queued for the next manager.
  clearQdPlayGameMessages();
  delete m_pListeners;
  m_pListeners = nullptr;
  delete m_pSaveData;
  m_pSaveData = nullptr;
  delete m_pMatchHost;
  m_pMatchHost = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Main layer

void AppManager::setMainLayer(QdLayer* layer) { m_pMainLayer = layer; }
// The pointer is stored as it was given, without a retain, so the layer has to be replaced or
// cleared here before it is destroyed: AppDelegate calls onPause() and onResume() through it.
QdLayer* AppManager::getMainLayer() const { return m_pMainLayer; }

// ---------------------------------------------------------------------------------------------
// Sound

bool AppManager::soundLoad() {
  // A filled catalogue counts as loaded, so repeated calls are cheap; an empty one is read again.
  if (m_pSoundDict && !m_pSoundDict->empty()) return true;
  engine::Dictionary* dict = engine::Dictionary::createWithContentsOfFile(kSoundCatalogue);
  if (!dict) {
    engine::log("AppManager: no sound catalogue %s under the resource root %s: the game plays no sound effects",
                kSoundCatalogue, engine::FileUtils::getInstance()->getResourceRoot().c_str());
    return false;
  }
  if (!m_pSoundDict) m_pSoundDict = new std::map<std::string, std::string>();
  m_pSoundDict->clear();
  for (const std::string& name : dict->allKeys()) {
    const engine::PlistValue* v = dict->objectForKey(name);
    // A catalogue value of "click.ogg" is stored as "mfx/click.ogg". Entries that are not strings
    // are left out, so playing them by name does nothing.
    if (v && v->isString()) (*m_pSoundDict)[name] = kSoundDir + v->asString();
  }
  if (m_pSoundLoaded && !m_pSoundLoaded->empty()) return true;
  delete m_pSoundLoaded;
  m_pSoundLoaded = new std::map<std::string, bool>();
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  for (const auto& entry : *m_pSoundDict) {
    audio->preloadEffect(entry.second);
    (*m_pSoundLoaded)[entry.first] = true;
  }
  return true;
}

bool AppManager::soundUnLoad() {
  if (!m_pSoundDict) return false;
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  // The catalogue stays while the flags go to false, which is enough for playSoundEffect() to turn
  // every name away before it reaches the audio engine.
  for (const auto& entry : *m_pSoundDict) {
    if (m_pSoundLoaded) (*m_pSoundLoaded)[entry.first] = false;
    audio->unloadEffect(entry.second);
  }
  return true;
}

// Returns 0 without calling the audio engine when the name is unknown, its flag is down or the
// player has switched sounds off. Otherwise the result is the engine's id, which stopSoundEffect()
// takes.
unsigned int AppManager::playSoundEffect(const std::string& name) {
  if (!m_pSoundLoaded || !m_pSoundDict) return 0;
  auto loaded = m_pSoundLoaded->find(name);
  if (loaded == m_pSoundLoaded->end() || !loaded->second) return 0;
  if (!getSoundOn()) return 0;
  auto file = m_pSoundDict->find(name);
  if (file == m_pSoundDict->end()) return 0;
  return engine::AudioEngine::getInstance()->playEffect(file->second, false);
}

void AppManager::stopSoundEffect(unsigned int id) { engine::AudioEngine::getInstance()->stopEffect(id); }

void AppManager::playBackgroundTrack(const std::string& file) {
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  if (audio->isBackgroundMusicPlaying()) audio->stopBackgroundMusic();
  // Preloaded even when music is off; only the start depends on the setting.
  audio->preloadBackgroundMusic(kSoundDir + file);
  if (getMusicOn()) audio->playBackgroundMusic(kSoundDir + file, true);
}

void AppManager::stopBackgroundTrack() { engine::AudioEngine::getInstance()->stopBackgroundMusic(); }

void AppManager::soundResume() { engine::AudioEngine::getInstance()->resumeBackgroundMusic(); }

// ---------------------------------------------------------------------------------------------
// String table

std::string AppManager::stringFileForLanguage(const std::string& language) {
  struct Entry {
    const char* code;
    const char* file;
  };
  // Matched on the first two letters, so "pt_BR" finds the "pt" row. A null file marks the one
  // language that needs its region: "zh_CN" gets string_zh_cn.xml, while "zh_TW" or a bare "zh"
  // gets string_zh.xml. "en_US" and an empty text match no row and take string_e.xml.
  static const Entry kTable[] = {
      {"ko", "raw/string_k.xml"},  {"ja", "raw/string_j.xml"},  {"zh", nullptr},
      {"es", "raw/string_es.xml"}, {"ru", "raw/string_ru.xml"}, {"pt", "raw/string_pt.xml"},
      {"de", "raw/string_de.xml"}, {"fr", "raw/string_fr.xml"}, {"it", "raw/string_it.xml"},
      {"th", "raw/string_th.xml"}, {"in", "raw/string_in.xml"}, {"vi", "raw/string_vi.xml"},
      {"hi", "raw/string_hi.xml"}, {"tr", "raw/string_tr.xml"},
  };
  for (const Entry& e : kTable) {
    if (!equalsNoCase(language, 2, e.code)) continue;
    if (e.file) return e.file;
    return equalsNoCase(language, 5, "zh_CN") ? "raw/string_zh_cn.xml" : "raw/string_zh.xml";
  }
  return "raw/string_e.xml";
}

bool AppManager::stringLoad() {
  // A filled table is not read again, so a language change in VarList after this has no effect on
  // the texts of this manager.
  if (m_pStringDict && !m_pStringDict->empty()) return true;
  const std::string file = stringFileForLanguage(VarList::getInstance()->getSVR_VAR_Language());
  engine::Dictionary* dict = engine::Dictionary::createWithContentsOfFile(file);
  if (!dict) {
    engine::log("AppManager: no string table %s under the resource root %s: the game shows no texts", file.c_str(),
                engine::FileUtils::getInstance()->getResourceRoot().c_str());
    return false;
  }
  // Filled completely before it replaces the member. Values that are not strings are skipped, and
  // getstringData() then answers with an empty text for their keys.
  auto* table = new std::map<std::string, std::string>();
  for (const std::string& key : dict->allKeys()) {
    const engine::PlistValue* v = dict->objectForKey(key);
    if (v && v->isString()) (*table)[key] = v->asString();
  }
  delete m_pStringDict;
  m_pStringDict = table;
  return true;
}

// Keeps the table in place; the destructor frees it.
bool AppManager::stringUnLoad() { return true; }

// An unknown key, or no table at all, gives an empty text. The reference stays valid only as long
// as the table does, so keep a copy if the text must outlive the manager.
const std::string& AppManager::getstringData(const std::string& key) const {
  if (!m_pStringDict) return kEmptyText;
  auto it = m_pStringDict->find(key);
  return it == m_pStringDict->end() ? kEmptyText : it->second;
}

// ---------------------------------------------------------------------------------------------
// Clock

void AppManager::setSvrTimeMs(long long seconds) {
  // Takes seconds and stores milliseconds: 1700000000 becomes 1700000000000. Clamping comes first
  // so that the multiplication cannot overflow.
  if (seconds < 0) seconds = 0;
  if (seconds > kLatestServerTime) seconds = kLatestServerTime;
  m_svrTimeMs = seconds * 1000LL;
  refreshTime();
}

// dt is in seconds, so a step of 0.5 adds 500 milliseconds. The broken-down time in m_tmNow is not
// touched here; getTime() rebuilds it on request.
void AppManager::tick(float dt) { m_svrTimeMs += static_cast<long long>(dt * 1000.0f); }

void AppManager::refreshTime() { utils::gettime(&m_tmNow, m_svrTimeMs); }

utils::_timeData AppManager::getTime() {
  refreshTime();
  return m_tmNow;
}

// ---------------------------------------------------------------------------------------------
// Downloaded pictures

bool AppManager::isPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The explicit length 3 takes in the zero byte, at which a plain C string would end. A name
  // holding one is refused because std::remove() would see it cut short. "a.png" passes, "x/a.png"
  // does not.
  return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

void AppManager::addDownImgFiles(const std::string& name) {
  if (!isPlainFileName(name)) return;
  std::string record = name + ",";
  // Each record is masked by itself, but checkDownImgFiles() unmasks the whole file in one call.
  // maskSaveBytes() must therefore treat a byte the same at every position and undo itself when
  // applied twice.
  maskSaveBytes(record);
  std::ofstream out(writablePath(kDownListName), std::ios::binary | std::ios::app);
  if (!out) return;
  out.write(record.data(), static_cast<std::streamsize>(record.size()));
}

// An unsuitable name gives an empty path, which callers have to check before they open a file.
std::string AppManager::downImgPath(const std::string& name) {
  if (!isPlainFileName(name)) return "";
  return writablePath(kDownImgDir) + name;
}

void AppManager::checkDownImgFiles() {
  const std::string listPath = writablePath(kDownListName);
  std::string text;
  const engine::ReadFileResult read = engine::readWholeFile(listPath, text, kMaxDownListBytes);
  if (read == engine::ReadFileResult::Missing) return;
  if (read != engine::ReadFileResult::Ok)
    engine::log("AppManager: the download list is %s; dropping it", engine::describe(read));
  maskSaveBytes(text);
  size_t start = 0;
  // For "a.png,b.png," the passes yield "a.png", "b.png" and, with start equal to the size of 12,
  // an empty name that isPlainFileName() refuses. The same last pass picks up a final name that
  // has no comma after it.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    const std::string name = text.substr(start, comma - start);
    // Names come from downloaded addresses: only plain names, and only in the download folder.
    if (isPlainFileName(name)) std::remove(downImgPath(name).c_str());
    start = comma + 1;
  }
  // Goes last: if the process ends half-way through the pictures, the list still names them for
  // the next attempt.
  std::remove(listPath.c_str());
}

// ---------------------------------------------------------------------------------------------
// Settings

bool AppManager::getMusicOn() const { return settings()->getBoolForKey("music_on", true); }
void AppManager::setMusicOn(bool on) { storeBool("music_on", on); }
bool AppManager::getSoundOn() const { return settings()->getBoolForKey("snd_on", true); }
void AppManager::setSoundOn(bool on) { storeBool("snd_on", on); }
// False until stored, so a first launch in Korean leads to the agreement scene.
bool AppManager::getAgree() const { return settings()->getBoolForKey("agree", false); }
void AppManager::setAgree(bool agree) { storeBool("agree", agree); }
// While true, mergeCloudSaveData() leaves the local counts alone; GiftEnd() raises it when a gift
// asks for a reset.
bool AppManager::getCloudRest() const { return settings()->getBoolForKey("clorest", false); }
void AppManager::setCloudRest(bool reset) { storeBool("clorest", reset); }
int AppManager::getReviewPlayCnt() const { return settings()->getIntegerForKey("reviewplay", 0); }
void AppManager::setReviewPlayCnt(int n) { storeInt("reviewplay", n); }
bool AppManager::getReviewClicked() const { return settings()->getBoolForKey("reviewclick", false); }
void AppManager::setReviewClicked(bool clicked) { storeBool("reviewclick", clicked); }
bool AppManager::getYoutubeShowOn() const { return settings()->getBoolForKey("ytbshwn", false); }
void AppManager::setYoutubeShowOn(bool on) { storeBool("ytbshwn", on); }
bool AppManager::getAchivRegistered(int n) const { return settings()->getBoolForKey(achievementKey(n), false); }
// The temporary key lives until storeBool() has returned, so the pointer from c_str() stays valid
// throughout the call.
void AppManager::setAchivRegistered(int n, bool registered) { storeBool(achievementKey(n).c_str(), registered); }
int AppManager::getPlayCnt() const { return settings()->getIntegerForKey("plcnt", 0); }
void AppManager::setPlayCnt(int n) { storeInt("plcnt", n); }

// ---------------------------------------------------------------------------------------------
// Other

void AppManager::vibrate(long long ms) { vibrateJNI(ms); }

// Polls continueAndroidAgree, so whoever sets that flag need not touch the director: the scene
// change happens in a scheduler callback.
void AppManager::scheduleAndroidAgreeCheck(float interval) {
  engine::Director::getInstance()->getScheduler()->schedule([this](float dt) { checkAndroidAgree(dt); }, this,
                                                            kAgreeCheckKey, interval);
  m_bScheduled = true;
}

void AppManager::checkAndroidAgree(float /*dt*/) {
  if (!continueAndroidAgree) return;
  engine::Director* director = engine::Director::getInstance();
  // Unscheduled before the scene is made, so the change is tried once per scheduling, even when
  // createScene() gives null.
  director->getScheduler()->unschedule(kAgreeCheckKey, this);
  engine::Scene* scene = createScene(SceneId::Agreement);
  if (!scene) return;
  if (director->getRunningScene())
    director->replaceScene(scene);
  else
    director->runWithScene(scene);
}

// ---------------------------------------------------------------------------------------------
// Save data

void AppManager::loadSaveData() {
  const std::string path = writablePath(kSaveFileName);
  engine::SaveWriter::shared().waitUntilIdle();  // a save still on its way is what is read
  std::string text;
  const engine::ReadFileResult read = engine::readWholeFile(path, text, kMaxSaveFileBytes);
  // No file yet is the normal first start: the record keeps the values SaveData was constructed
  // with, and nobody is told.
  if (read == engine::ReadFileResult::Missing) return;
  if (read == engine::ReadFileResult::Ok && text.empty()) return;  // an interrupted first save
  if (read == engine::ReadFileResult::Ok) {
    maskSaveBytes(text);
    if (m_pSaveData->setFromSaveFile(text)) return;
  }
  // The record is damaged: keep it aside for whoever can mend it, start from zero, say so once,
  // and never write over it unless the copy is safe.
  const std::string aside = path + ".corrupt";
  // On POSIX systems rename() replaces an earlier copy of that name, so only the latest damaged
  // record is kept.
  const bool kept = std::rename(path.c_str(), aside.c_str()) == 0;
  engine::log("AppManager: the save file %s is %s; %s", kSaveFileName,
              read == engine::ReadFileResult::Ok ? "damaged" : engine::describe(read),
              kept ? "kept aside as qdgames.sav.corrupt" : "it could not be moved aside, so it is not saved over");
  // With the move failed, saveSaveData() returns early and the damaged bytes stay where they are;
  // the game goes on with the record in memory.
  m_bSaveBlocked = !kept;
  if (!m_bSaveDamageTold) {
    m_bSaveDamageTold = true;
    toastLong(getstringData("savedataerror"));
  }
}

void AppManager::saveSaveData() {
  if (m_bSaveBlocked) {
    engine::log("AppManager: not saving over the damaged save file %s", kSaveFileName);
    return;
  }
  // The text is made here on the calling thread, so the writer's thread never reads m_pSaveData
  // while the game is changing it.
  std::string bytes = m_pSaveData->toJsonStr();
  maskSaveBytes(bytes);
  // The writer's thread writes it after the saves asked for before (a failure is logged there).
  engine::SaveWriter::shared().write(writablePath(kSaveFileName), std::move(bytes), "the save file qdgames.sav");
  waitWhileInBackground();
}

// Hands the host the record as JSON text nested in a JSON command. It is not masked, unlike the
// same text in the save file.
void AppManager::setMyWinLose() {
  Json::Value command(Json::objectValue);
  command["command"] = "changejavadata";
  command["value"] = m_pSaveData->toJsonStr();
  qdPlayGameMessage(command);
}

// Sends this player's counts to the opponent, whose onMessage() reads them under the same names; a
// renamed key here must be renamed there too. The counts come from m_pMyInfo, not from the save
// record, and are 0 without it.
void AppManager::sendMyWinLose() {
  Json::Value record(Json::objectValue);
  record["command"] = "sendsavedata";
  record["win3"] = m_pMyInfo ? m_pMyInfo->getWin3() : 0;
  record["lose3"] = m_pMyInfo ? m_pMyInfo->getLose3() : 0;
  record["win4"] = m_pMyInfo ? m_pMyInfo->getWin4() : 0;
  record["lose4"] = m_pMyInfo ? m_pMyInfo->getLose4() : 0;
  record["ver"] = 2;
  record["country"] = VarList::getInstance()->getSVR_VAR_Country();

  Json::Value command(Json::objectValue);
  command["command"] = "sendmessage";
  // The inner record travels as text within the outer command, so it is turned into a string first
  // and parsed separately on arrival.
  command["ret_msg"] = styledJson(record);
  qdPlayGameMessage(command);
}

void AppManager::mergeCloudSaveData(const std::string& value) {
  SaveData cloud;
  // A text SaveData cannot read ends the matter: nothing is merged and nothing is sent back.
  if (!cloud.setData(value)) return;
  // The order of the tests matters. takeLarger() changes the local record, so it must not even be
  // called while the reset flag is up.
  if (!getCloudRest() && m_pSaveData->takeLarger(cloud)) {
    saveSaveData();
    // m_pMyInfo holds its own copy of the counts, which sendMyWinLose() sends, so it has to follow
    // the merged record.
    if (m_pMyInfo) {
      m_pMyInfo->setWinLose(m_pSaveData->getWin3(), m_pSaveData->getLose3(), m_pSaveData->getWin4(),
                            m_pSaveData->getLose4());
    }
  }
  // Sent whether or not the merge changed anything, so the host also receives the local record
  // when the reset flag kept the cloud counts out.
  setMyWinLose();
}

// ---------------------------------------------------------------------------------------------
// Game-data server. Every body is styled JSON, SEED-CBC encrypted, then base64. The address, key
// and vector are settings so that a build can point at another server without code changes.

namespace {

const char* const kSvrUrlKey = "svr_data_url";
const char* const kSvrUrlDefault = "http://gamedata.ferrolin.com:33364/QuandorGameData/GameData.aspx";
const char* const kSvrCipherKeyKey = "svr_data_key";
const char* const kSvrCipherIvKey = "svr_data_iv";
const char* const kSvrCipherIvDefault = "4027195863310847";
const size_t kSvrCipherBytes = 16;
const int kSvrTimeoutSeconds = 10;

// 16 bytes from the setting, else the default; a value of another length cannot be a SEED key.
std::string cipherSetting(const char* key, const std::string& def) {
  const std::string value = settings()->getStringForKey(key, def);
  return value.size() == kSvrCipherBytes ? value : def;
}

// Read from the settings on each call, so a changed key applies from the next message. A reply is
// opened with the values in force when it arrives, not those its request was sent with.
std::string svrCipherKey() { return cipherSetting(kSvrCipherKeyKey, utils::jsonCipherKey()); }
std::string svrCipherIv() { return cipherSetting(kSvrCipherIvKey, kSvrCipherIvDefault); }
std::string svrUrl() { return settings()->getStringForKey(kSvrUrlKey, kSvrUrlDefault); }

// Whole-text comparison: a truncated or empty field is not the expected one.
bool sameTextNoCase(const std::string& text, const char* expected) {
  return text.size() == std::strlen(expected) && equalsNoCase(text, text.size(), expected);
}

// A successful reply whose envelope opens to JSON naming the expected request with success.
bool readSvrReply(AppManager* app, const engine::HttpResponse* response, const char* ifid, Json::Value& out) {
  if (!response || !response->succeeded) return false;
  // decriptJsonData() answers a body it cannot open with an empty text, which holds no JSON object
  // and is therefore refused here as well.
  if (!parseJsonText(app->decriptJsonData(response->body), out) || !out.isObject()) return false;
  // The ifid ties a reply to its request, so a gift reply cannot pass as game information.
  return sameTextNoCase(jsonString(out, "ifid", ""), ifid) && sameTextNoCase(jsonString(out, "result", ""), "MD_0000");
}

long long jsonInt64(const Json::Value& obj, const char* key, long long def) {
  // For a missing key the const operator[] of JsonCpp gives a null value and adds nothing. It
  // needs an object, which readSvrReply() has already made sure of.
  const Json::Value& v = obj[key];
  if (v.isInt64()) return v.asInt64();
  // Whatever is not a 64-bit integer is left to jsonInt(). The default is narrowed to int on the
  // way, so callers must pass one that fits.
  return jsonInt(obj, key, static_cast<int>(def));
}

// The change may take a statistic down to 0, never below; the sum never wraps.
int applyGiftChange(int current, int change) {
  // A count of 3 with a change of -5 gives -2 and is raised to 0. Adding in 64 bits lets INT_MAX
  // plus 1 show up as too large, so it can be cut back to INT_MAX.
  long long value = static_cast<long long>(current) + change;
  if (value < 0) value = 0;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

}  // namespace

void AppManager::connectDoor() {}

void AppManager::connectDoorEnd(engine::HttpClient* /*client*/, engine::HttpResponse* response) {
  Json::Value reply;
  // A failed or foreign reply stops here, so VarList and the clock keep their earlier values.
  if (!readSvrReply(this, response, "MD_GAMEINFO", reply)) return;

  VarList* vars = VarList::getInstance();
  vars->parseNotifyTxt(jsonString(reply, "noti_txt", ""));
  vars->parseNotifyUrl(jsonString(reply, "noti_url", ""));
  vars->setSVR_VAR_Game_Var(jsonString(reply, "game_var", ""));
  vars->setSVR_VAR_GameUpdate_Var(jsonString(reply, "game_up", ""));
  vars->setSVR_Gift_Kind(jsonInt(reply, "gift_idx", 0));
  vars->setSVR_Gift_Value(jsonString(reply, "gift_desc", ""));
  // Seconds since 1970; anything past the year 9999 (or negative) is not a clock, and would overflow
  // once turned into milliseconds: the local clock stays.
  const long long curtime = jsonInt64(reply, "curtime", 0);
  if (curtime >= 0 && curtime <= kLatestServerTime)
    setSvrTimeMs(curtime);
  else
    engine::log("AppManager: server time %lld is out of range; keeping the local clock", curtime);

  // These calls take no arguments and work on VarList itself, so the reply's texts and the gift
  // have to be stored there first.
  vars->checkNotify();
  vars->parseGameVar();
  vars->parseGameUpdateVar();
  vars->checkVarList();
  vars->checkGift();
}

void AppManager::conSvr(const std::string& url, const char* data, int length, engine::Ref* target,
                        SvrResponseHandler callback) {
  conSvrData(url, data, length, target, callback, nullptr);
}

void AppManager::conSvrData(const std::string& url, const char* data, int length, engine::Ref* target,
                            SvrResponseHandler callback, void* userData) {
  engine::HttpClient* client = engine::HttpClient::getInstance();
  const int timeout = checkNet() ? kSvrTimeoutSeconds : 0;
  client->setTimeoutForConnect(timeout);
  client->setTimeoutForRead(timeout);

  engine::HttpRequest request;
  request.type = engine::HttpRequest::Type::Post;
  request.url = url;
  // Copied into the request, because receiveGift() passes a local string that is gone long before
  // the reply comes.
  if (data && length > 0) request.body.assign(data, static_cast<size_t>(length));
  // The engine's request has no user-data slot: the pointer rides in the tag, where a handler
  // can read it back from response->request.
  if (userData) {
    char tag[32];
    std::snprintf(tag, sizeof tag, "%p", userData);
    request.tag = tag;
  }
  // The target must outlive the request: the completion runs frames later on the engine thread.
  if (target) target->retain();
  request.callback = [client, target, callback](const engine::HttpResponse& done) {
    // The handler takes a pointer to a response it may change, so it gets a copy that lives only
    // for the duration of the call; a handler must not keep the pointer.
    engine::HttpResponse response = done;
    if (target && callback) (target->*callback)(client, &response);
    // Balances the retain made before sending and also runs when there is no callback; without it
    // the target would never be freed.
    if (target) target->release();
  };
  client->send(std::move(request));
}

// An empty result means that the document was too long or the cipher failed; callers must check
// for it, as receiveGift() does, and send nothing.
std::string AppManager::makeJsonData(const Json::Value& json) {
  const std::string text = styledJson(json);
  // The cipher takes 10240 padded bytes at most; a longer document is not sent at all.
  if (text.size() > static_cast<size_t>(utils::kSeedEncryptMaxLength)) return std::string();
  // Kept in local strings so that &key[0] and &iv[0] give the writable pointers the cipher is
  // called with.
  std::string key = svrCipherKey();
  std::string iv = svrCipherIv();
  std::vector<char> out(static_cast<size_t>(utils::kSeedDecryptMaxLength), 0);
  // Padding fills the text up to a multiple of 16 and always adds at least one byte: 100 bytes of
  // JSON become 112, and base64 turns those into 152 characters.
  const int n = utils::SEED_CBC_PKCS5_ENCRYPT(&key[0], &iv[0], text.data(), static_cast<int>(text.size()), out.data());
  if (n <= 0) return std::string();
  return base64_encode(reinterpret_cast<const unsigned char*>(out.data()), static_cast<unsigned int>(n));
}

std::string AppManager::decriptJsonData(const std::string& text) {
  // Refuse before decoding a body that cannot fit the decryptor (4 characters per 3 bytes).
  const size_t maxText = (static_cast<size_t>(utils::kSeedDecryptMaxLength) + 2) / 3 * 4;
  if (text.size() > maxText) return std::string();
  const std::string bytes = base64_decode(text);
  if (bytes.empty() || bytes.size() > static_cast<size_t>(utils::kSeedDecryptMaxLength)) return std::string();
  std::string key = svrCipherKey();
  std::string iv = svrCipherIv();
  std::vector<char> out(static_cast<size_t>(utils::kSeedDecryptMaxLength), 0);
  const int n =
      utils::SEED_CBC_PKCS5_DECRYPT(&key[0], &iv[0], bytes.data(), static_cast<int>(bytes.size()), out.data());
  if (n <= 0) return std::string();
  const char* begin = out.data();
  // The text ends at the first zero byte, if there is one. memchr() is bounded by n, because a
  // completely filled buffer holds no closing zero.
  const char* zero = static_cast<const char*>(std::memchr(begin, 0, static_cast<size_t>(n)));
  return std::string(begin, zero ? zero : begin + n);
}

void AppManager::receiveGift(int giftIdx) {
  Json::Value request(Json::objectValue);
  request["ifid"] = "MD_GIFT";
  request["gift_idx"] = giftIdx;
  const std::string body = makeJsonData(request);
  if (body.empty()) return;
  // The cast turns a pointer to an AppManager member into one callable through engine::Ref. It
  // holds only because the target passed along is this manager, which conSvrData() retains until
  // the reply has been handled.
  conSvr(svrUrl(), body.data(), static_cast<int>(body.size()), this,
         static_cast<SvrResponseHandler>(&AppManager::GiftEnd));
}

void AppManager::GiftEnd(engine::HttpClient* /*client*/, engine::HttpResponse* response) {
  Json::Value reply;
  if (!readSvrReply(this, response, "MD_GIFT", reply)) return;

  Json::Value gift;
  // What the gift contains comes from the text that connectDoorEnd() stored in VarList; the reply
  // only confirms that it may be applied.
  if (!parseJsonText(VarList::getInstance()->getSVR_Gift_Value(), gift) || !gift.isObject()) return;

  std::string reset = jsonString(gift, "reset", "N");
  // Only the first letter counts, so "Y" and "yes" both ask for a reset. With the flag up, a later
  // merge cannot raise counts that the gift has lowered back to the larger cloud values.
  if (!reset.empty() && std::toupper(static_cast<unsigned char>(reset[0])) == 'Y') setCloudRest(true);

  SaveData* save = m_pSaveData;
  // The gift carries changes, not totals: 10 wins with "win3" at -2 become 8, and a missing key
  // changes nothing.
  save->setWin3(applyGiftChange(save->getWin3(), jsonInt(gift, "win3", 0)));
  save->setLose3(applyGiftChange(save->getLose3(), jsonInt(gift, "lose3", 0)));
  save->setWin4(applyGiftChange(save->getWin4(), jsonInt(gift, "win4", 0)));
  save->setLose4(applyGiftChange(save->getLose4(), jsonInt(gift, "lose4", 0)));

  saveSaveData();
  setMyWinLose();
  toastLong(getstringData("giftreceived"));
}

// ---------------------------------------------------------------------------------------------
// Multiplayer listeners

void AppManager::addQdPlayGameListener(QdPlayGameListener* listener) {
  // Null is ignored, but a listener added twice is listed twice and hears each event twice.
  if (m_pListeners && listener) m_pListeners->push_back(listener);
}

void AppManager::removeQdPlayGameListener(QdPlayGameListener* listener) {
  if (!m_pListeners) return;
  // Takes out every entry of this listener, and does nothing if it was never added. Listeners have
  // to leave before they are destroyed, since the list holds plain pointers.
  m_pListeners->erase(std::remove(m_pListeners->begin(), m_pListeners->end(), listener), m_pListeners->end());
}

// The manager owns the list from here on and its destructor deletes it, so it must come from new.
void AppManager::setQdPlayGameListener(std::vector<QdPlayGameListener*>* listeners) { m_pListeners = listeners; }

// One event per tick, on the engine thread. Identical texts waiting together are handled once;
// the lock is held only to copy and to remove, never while the listeners run.
void AppManager::gameMessageTimer(float /*dt*/) {
  // While on hold, events wait in the queue in their order of arrival.
  if (m_bMessageHold) return;
  std::string text;
  if (!peekOldestQdPlayGameMessage(text)) return;
  QdPlayGameMessageEnd(text);
  // The text stays queued while it is handled, so a copy the host appends in the meantime is
  // removed here along with it. Unreadable texts leave the same way and cannot block the queue.
  removeQdPlayGameMessages(text);
}

void AppManager::QdPlayGameMessageEnd(std::string text) {
  Json::Value event;
  if (!parseJsonText(text, event) || !event.isObject()) return;
  const std::string command = jsonString(event, "command", "");
  const std::string code = jsonString(event, "ret_code", "");
  const std::string msg = jsonString(event, "ret_msg", "");

  // A listener may leave the list (or a new one join) while an event is handed round: walk a
  // copy in registration order and skip whoever has left meanwhile.
  auto each = [this](const std::function<void(QdPlayGameListener*)>& call) {
    if (!m_pListeners) return;
    const std::vector<QdPlayGameListener*> snapshot = *m_pListeners;
    for (QdPlayGameListener* listener : snapshot) {
      // A listener may have caused the list itself to go, so the pointer is tested again before
      // each call.
      if (!m_pListeners) return;
      if (std::find(m_pListeners->begin(), m_pListeners->end(), listener) == m_pListeners->end()) continue;
      call(listener);
    }
  };

  // m_bSignedIn is updated before the listeners run, so one that asks sees the new state. A code
  // other than 0, 1 or 50001 changes nothing and reaches no listener.
  if (sameTextNoCase(command, "googlelogin")) {
    if (sameTextNoCase(code, "0")) {
      m_bSignedIn = true;
      each([](QdPlayGameListener* l) { l->onLoginSuccess(); });
    } else if (sameTextNoCase(code, "1") || sameTextNoCase(code, "50001")) {
      m_bSignedIn = false;
      each([](QdPlayGameListener* l) { l->onLoginFail(); });
    }
  } else if (sameTextNoCase(command, "googlelogout")) {
    if (sameTextNoCase(code, "0")) {
      m_bSignedIn = false;
      each([](QdPlayGameListener* l) { l->onLogoutSuccess(); });
    } else if (sameTextNoCase(code, "1") || sameTextNoCase(code, "50001")) {
      // A logout that failed leaves the player signed in, hence true here.
      m_bSignedIn = true;
      each([](QdPlayGameListener* l) { l->onLogoutFail(); });
    }
  } else if (sameTextNoCase(command, "onerror")) {
    // Capturing msg by reference works because each() has made all its calls before it returns.
    each([&msg](QdPlayGameListener* l) { l->onError(msg); });
  } else if (sameTextNoCase(command, "gcminviteed")) {
    each([](QdPlayGameListener* l) { l->onLoginInvited(); });
  } else if (sameTextNoCase(command, "googleinviteed")) {
    each([](QdPlayGameListener* l) { l->onInvited(); });
  } else if (sameTextNoCase(command, "onmessage")) {
    each([&msg](QdPlayGameListener* l) { l->onMessage(msg); });
  } else if (sameTextNoCase(command, "onsetdata")) {
    each([&msg](QdPlayGameListener* l) { l->onSetData(msg); });
  }
}

// The manager listens to its own events but has nothing left to do for these four:
// QdPlayGameMessageEnd() has already set m_bSignedIn.
void AppManager::onLoginSuccess() {}
void AppManager::onLoginFail() {}
void AppManager::onLogoutSuccess() {}
void AppManager::onLogoutFail() {}

void AppManager::onLoginInvited() { m_bLoginInvited = true; }

// An invitation while another screen runs (the more-games pages, say) brings the title back.
void AppManager::onInvited() {
  // Set before the test below, so the invitation is remembered even when the title or play screen
  // is shown and no scene change follows.
  m_bInviteReceived = true;
  if (m_bTitleShown || m_bPlayShown) return;
  engine::Scene* title = createScene(SceneId::Title);
  if (!title) return;
  engine::Director* director = engine::Director::getInstance();
  // A slide needs a scene to slide away from; with none running, the title is started directly.
  if (director->getRunningScene())
    director->replaceScene(engine::TransitionSlideInR::create(0.5f, title));
  else
    director->runWithScene(title);
}

void AppManager::onError(std::string /*msg*/) {}

// The opponent's profile and statistics arrive as in-game messages, whichever scene is shown.
void AppManager::onMessage(std::string msg) {
  Json::Value m;
  if (!parseJsonText(msg, m) || !m.isObject() || !m_pOppInfo) return;
  const std::string command = jsonString(m, "command", "");
  if (sameTextNoCase(command, "sendmydata")) {
    m_pOppInfo->setRealName(jsonString(m, "realname", ""));
    m_pOppInfo->setId(jsonString(m, "id", ""));
  } else if (sameTextNoCase(command, "sendsavedata")) {
    // The counterpart of sendMyWinLose(). A count missing from the message is stored as 0,
    // replacing the earlier one.
    m_pOppInfo->setWin3(jsonInt(m, "win3", 0));
    m_pOppInfo->setLose3(jsonInt(m, "lose3", 0));
    m_pOppInfo->setWin4(jsonInt(m, "win4", 0));
    m_pOppInfo->setLose4(jsonInt(m, "lose4", 0));
  }
}

// Room events of match-making.
void AppManager::onSetData(std::string msg) {
  Json::Value m;
  if (!parseJsonText(msg, m) || !m.isObject()) return;
  const std::string event = jsonString(m, "setdatacom", "");
  if (sameTextNoCase(event, "setopp")) {
    if (m_pOppInfo) m_pOppInfo->setName(jsonString(m, "name", ""));
    // The opponent has just become known, so our counts go out now; the other side stores them
    // when its onMessage() sees "sendsavedata".
    sendMyWinLose();
  } else if (sameTextNoCase(event, "setmy")) {
    if (!m_pMyInfo) return;
    m_pMyInfo->setName(jsonString(m, "name", ""));
    m_pMyInfo->setRealName(jsonString(m, "realname", ""));
    m_pMyInfo->setId(jsonString(m, "id", ""));
    // The country is taken from VarList, not from the event, as it is in sendMyWinLose().
    m_pMyInfo->setCountry(VarList::getInstance()->getSVR_VAR_Country());
  } else if (sameTextNoCase(event, "checksavedata")) {
    mergeCloudSaveData(jsonString(m, "value", ""));
  }
}

// ---------------------------------------------------------------------------------------------
// Event queue

void AppManager::appendQdPlayGameMessage(const std::string& text) {
  // Takes no manager state, so the host may call it from its own thread whether or not a manager
  // exists.
  QueueLock lock;
  queue().push_back(text);
}

size_t AppManager::getQdPlayGameMessageCount() {
  QueueLock lock;
  // The host may append right after the lock is released, so the number is only a snapshot.
  return queue().size();
}

std::vector<std::string> AppManager::copyQdPlayGameMessages() {
  QueueLock lock;
  return std::vector<std::string>(queue().begin(), queue().end());
}

bool AppManager::peekOldestQdPlayGameMessage(std::string& out) {
  QueueLock lock;
  if (queue().empty()) return false;
  // Copied out under the lock; a reference into the queue could become invalid as soon as the lock
  // is gone.
  out = queue().front();
  return true;
}

void AppManager::removeQdPlayGameMessages(const std::string& text) {
  QueueLock lock;
  auto& q = queue();
  // Takes out every entry equal to the text, wherever it stands, and keeps the others in their
  // order.
  q.erase(std::remove(q.begin(), q.end(), text), q.end());
}

void AppManager::clearQdPlayGameMessages() {
  QueueLock lock;
  queue().clear();
}

}  // namespace vantelo
