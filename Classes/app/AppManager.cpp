#include "app/AppManager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <deque>
#include <fstream>
#include <iterator>

#include "app/AgreeScene.h"
#include "app/AppDelegate.h"
#include "app/JsonText.h"
#include "app/SaveData.h"
#include "app/VarList.h"
#include "engine/AudioEngine.h"
#include "engine/Dictionary.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scheduler.h"
#include "engine/UserDefault.h"
#include "multiplayer/PlayerDataInfo.h"
#include "platform/Bridge.h"
#include "utils/UMutex.h"

namespace vantelo {

namespace {

AppManager* s_pSharedAppManager = nullptr;
bool s_bAppManagerPurged = false;

const char* const kSaveFileName = "qdgames.sav";
const char* const kDownListName = "kdownlist.lst";
const char* const kSoundCatalogue = "raw/SoundEffects.plist";
const char* const kSoundDir = "mfx/";

const char* const kTickKey = "AppManager::tick";
const char* const kMessageTimerKey = "AppManager::gameMessageTimer";
const char* const kAgreeCheckKey = "AppManager::checkAndroidAgree";

const std::string kEmptyText;

// The multiplayer event queue outlives any one manager: the host may deliver before the
// manager exists and after it is gone. Never destroyed, so a late host thread finds it intact.
UMutex& queueMutex() {
    static UMutex* mutex = new UMutex();
    return *mutex;
}
std::deque<std::string>& queue() {
    static auto* q = new std::deque<std::string>();
    return *q;
}

class QueueLock {
public:
    QueueLock() { queueMutex().Lock(); }
    ~QueueLock() { queueMutex().Unlock(); }
    QueueLock(const QueueLock&) = delete;
    QueueLock& operator=(const QueueLock&) = delete;
};

engine::UserDefault* settings() { return engine::UserDefault::getInstance(); }

void storeBool(const char* key, bool value) {
    settings()->setBoolForKey(key, value);
    settings()->flush();
}

void storeInt(const char* key, int value) {
    settings()->setIntegerForKey(key, value);
    settings()->flush();
}

std::string achievementKey(int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "USERACHIV%d", n);
    return buf;
}

bool equalsNoCase(const std::string& text, size_t count, const char* expected) {
    for (size_t i = 0; i < count; ++i) {
        if (i >= text.size() || !expected[i]) return false;
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(expected[i])))
            return false;
    }
    return true;
}

std::string writablePath(const std::string& name) { return engine::FileUtils::getInstance()->getWritablePath() + name; }

bool readWholeFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Singleton

AppManager* AppManager::sharedAppManager() {
    if (!s_pSharedAppManager && !s_bAppManagerPurged) {
        s_pSharedAppManager = new AppManager();
        s_pSharedAppManager->init();
    }
    return s_pSharedAppManager;
}

void AppManager::purgeSharedAppManager() {
    AppManager* app = s_pSharedAppManager;
    s_pSharedAppManager = nullptr;
    s_bAppManagerPurged = true;
    if (app) app->release();
}

void AppManager::resetSharedAppManagerForNewRun() {
    purgeSharedAppManager();
    s_bAppManagerPurged = false;
}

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
      m_bScheduled(false) {
    m_tmNow = utils::_timeData();
}

bool AppManager::init() {
    m_bMessageHold = false;
    setSvrTimeMs(static_cast<long long>(std::time(nullptr)) + 32400);

    VarList::getInstance()->setInitVar();

    if (!m_pMyInfo) m_pMyInfo = new PlayerDataInfo();
    if (!m_pOppInfo) m_pOppInfo = new PlayerDataInfo();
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

    loadSaveData();
    m_pMyInfo->m_nWin3 = m_pSaveData->getWin3();
    m_pMyInfo->m_nLose3 = m_pSaveData->getLose3();
    m_pMyInfo->m_nWin4 = m_pSaveData->getWin4();
    m_pMyInfo->m_nLose4 = m_pSaveData->getLose4();

    setYoutubeShowOn(true);

    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    scheduler->schedule([this](float dt) { tick(dt); }, this, kTickKey, 1.0f / 60.0f);
    scheduler->schedule([this](float dt) { gameMessageTimer(dt); }, this, kMessageTimerKey, 0.02f);
    m_bScheduled = true;
    return true;
}

AppManager::~AppManager() {
    checkDownImgFiles();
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
    if (m_bScheduled) {
        engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
        scheduler->unschedule(kTickKey, this);
        scheduler->unschedule(kMessageTimerKey, this);
        scheduler->unschedule(kAgreeCheckKey, this);
    }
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
QdLayer* AppManager::getMainLayer() const { return m_pMainLayer; }

// ---------------------------------------------------------------------------------------------
// Sound

bool AppManager::soundLoad() {
    if (m_pSoundDict && !m_pSoundDict->empty()) return true;
    engine::Dictionary* dict = engine::Dictionary::createWithContentsOfFile(kSoundCatalogue);
    if (!dict) return false;
    if (!m_pSoundDict) m_pSoundDict = new std::map<std::string, std::string>();
    m_pSoundDict->clear();
    for (const std::string& name : dict->allKeys()) {
        const engine::PlistValue* v = dict->objectForKey(name);
        if (v && v->isString()) (*m_pSoundDict)[name] = v->asString();
    }
    if (m_pSoundLoaded && !m_pSoundLoaded->empty()) return true;
    delete m_pSoundLoaded;
    m_pSoundLoaded = new std::map<std::string, bool>();
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    for (const auto& entry : *m_pSoundDict) {
        audio->preloadEffect(kSoundDir + entry.second);
        (*m_pSoundLoaded)[entry.first] = true;
    }
    return true;
}

bool AppManager::soundUnLoad() {
    if (!m_pSoundDict) return false;
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    for (const auto& entry : *m_pSoundDict) {
        if (m_pSoundLoaded) (*m_pSoundLoaded)[entry.first] = false;
        audio->unloadEffect(kSoundDir + entry.second);
    }
    return true;
}

unsigned int AppManager::playSoundEffect(const std::string& name) {
    if (!m_pSoundLoaded || !m_pSoundDict) return 0;
    auto loaded = m_pSoundLoaded->find(name);
    if (loaded == m_pSoundLoaded->end() || !loaded->second) return 0;
    if (!getSoundOn()) return 0;
    auto file = m_pSoundDict->find(name);
    if (file == m_pSoundDict->end()) return 0;
    return engine::AudioEngine::getInstance()->playEffect(kSoundDir + file->second, false);
}

void AppManager::stopSoundEffect(unsigned int id) { engine::AudioEngine::getInstance()->stopEffect(id); }

void AppManager::playBackgroundTrack(const std::string& file) {
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    if (audio->isBackgroundMusicPlaying()) audio->stopBackgroundMusic();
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
    if (m_pStringDict && !m_pStringDict->empty()) return true;
    const std::string file = stringFileForLanguage(VarList::getInstance()->getSVR_VAR_Language());
    engine::Dictionary* dict = engine::Dictionary::createWithContentsOfFile(file);
    if (!dict) return false;
    auto* table = new std::map<std::string, std::string>();
    for (const std::string& key : dict->allKeys()) {
        const engine::PlistValue* v = dict->objectForKey(key);
        if (v && v->isString()) (*table)[key] = v->asString();
    }
    delete m_pStringDict;
    m_pStringDict = table;
    return true;
}

bool AppManager::stringUnLoad() { return true; }

const std::string& AppManager::getstringData(const std::string& key) const {
    if (!m_pStringDict) return kEmptyText;
    auto it = m_pStringDict->find(key);
    return it == m_pStringDict->end() ? kEmptyText : it->second;
}

// ---------------------------------------------------------------------------------------------
// Clock

void AppManager::setSvrTimeMs(long long seconds) {
    m_svrTimeMs = seconds * 1000LL;
    refreshTime();
}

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
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

void AppManager::addDownImgFiles(const std::string& name) {
    if (!isPlainFileName(name)) return;
    std::string record = name + ",";
    maskSaveBytes(record);
    std::ofstream out(writablePath(kDownListName), std::ios::binary | std::ios::app);
    if (!out) return;
    out.write(record.data(), static_cast<std::streamsize>(record.size()));
}

void AppManager::checkDownImgFiles() {
    const std::string listPath = writablePath(kDownListName);
    std::string text;
    if (!readWholeFile(listPath, text)) return;
    maskSaveBytes(text);
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const std::string name = text.substr(start, comma - start);
        // Names come from downloaded addresses: only plain names stay inside the directory.
        if (isPlainFileName(name)) std::remove(writablePath(name).c_str());
        start = comma + 1;
    }
    std::remove(listPath.c_str());
}

// ---------------------------------------------------------------------------------------------
// Settings

bool AppManager::getMusicOn() const { return settings()->getBoolForKey("music_on", true); }
void AppManager::setMusicOn(bool on) { storeBool("music_on", on); }
bool AppManager::getSoundOn() const { return settings()->getBoolForKey("snd_on", true); }
void AppManager::setSoundOn(bool on) { storeBool("snd_on", on); }
bool AppManager::getAgree() const { return settings()->getBoolForKey("agree", false); }
void AppManager::setAgree(bool agree) { storeBool("agree", agree); }
bool AppManager::getCloudRest() const { return settings()->getBoolForKey("clorest", false); }
void AppManager::setCloudRest(bool reset) { storeBool("clorest", reset); }
int AppManager::getReviewPlayCnt() const { return settings()->getIntegerForKey("reviewplay", 0); }
void AppManager::setReviewPlayCnt(int n) { storeInt("reviewplay", n); }
bool AppManager::getReviewClicked() const { return settings()->getBoolForKey("reviewclick", false); }
void AppManager::setReviewClicked(bool clicked) { storeBool("reviewclick", clicked); }
bool AppManager::getYoutubeShowOn() const { return settings()->getBoolForKey("ytbshwn", false); }
void AppManager::setYoutubeShowOn(bool on) { storeBool("ytbshwn", on); }
bool AppManager::getAchivRegistered(int n) const { return settings()->getBoolForKey(achievementKey(n), false); }
void AppManager::setAchivRegistered(int n, bool registered) { storeBool(achievementKey(n).c_str(), registered); }
int AppManager::getPlayCnt() const { return settings()->getIntegerForKey("plcnt", 0); }
void AppManager::setPlayCnt(int n) { storeInt("plcnt", n); }

// ---------------------------------------------------------------------------------------------
// Other

void AppManager::vibrate(long long ms) { vibrateJNI(ms); }

void AppManager::scheduleAndroidAgreeCheck(float interval) {
    engine::Director::getInstance()->getScheduler()->schedule([this](float dt) { checkAndroidAgree(dt); }, this,
                                                              kAgreeCheckKey, interval);
    m_bScheduled = true;
}

void AppManager::checkAndroidAgree(float /*dt*/) {
    if (!continueAndroidAgree) return;
    engine::Director* director = engine::Director::getInstance();
    director->getScheduler()->unschedule(kAgreeCheckKey, this);
    engine::Scene* scene = AgreeScene::scene();
    if (!scene) return;
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
}

// ---------------------------------------------------------------------------------------------
// Save data

void AppManager::loadSaveData() {
    std::string text;
    if (!readWholeFile(writablePath(kSaveFileName), text) || text.empty()) return;
    maskSaveBytes(text);
    m_pSaveData->setfromJsonString(text);
}

void AppManager::saveSaveData() {
    std::string bytes = m_pSaveData->toJsonStr();
    maskSaveBytes(bytes);
    utils::saveFile(kSaveFileName, &bytes[0], static_cast<int>(bytes.size()));
}

void AppManager::setMyWinLose() {
    Json::Value command(Json::objectValue);
    command["command"] = "changejavadata";
    command["value"] = m_pSaveData->toJsonStr();
    qdPlayGameMessage(command);
}

void AppManager::sendMyWinLose() {
    Json::Value record(Json::objectValue);
    record["command"] = "sendsavedata";
    record["win3"] = m_pMyInfo ? m_pMyInfo->m_nWin3 : 0;
    record["lose3"] = m_pMyInfo ? m_pMyInfo->m_nLose3 : 0;
    record["win4"] = m_pMyInfo ? m_pMyInfo->m_nWin4 : 0;
    record["lose4"] = m_pMyInfo ? m_pMyInfo->m_nLose4 : 0;
    record["ver"] = 2;
    record["country"] = VarList::getInstance()->getSVR_VAR_Country();

    Json::Value command(Json::objectValue);
    command["command"] = "sendmessage";
    command["ret_msg"] = styledJson(record);
    qdPlayGameMessage(command);
}

void AppManager::mergeCloudSaveData(const std::string& value) {
    SaveData cloud;
    if (!cloud.setData(value)) return;
    if (!getCloudRest() && m_pSaveData->takeLarger(cloud)) {
        saveSaveData();
        if (m_pMyInfo) {
            m_pMyInfo->m_nWin3 = m_pSaveData->getWin3();
            m_pMyInfo->m_nLose3 = m_pSaveData->getLose3();
            m_pMyInfo->m_nWin4 = m_pSaveData->getWin4();
            m_pMyInfo->m_nLose4 = m_pSaveData->getLose4();
        }
    }
    setMyWinLose();
}

// ---------------------------------------------------------------------------------------------
// Game-data server: the request and reply handling is not built yet; connectDoor() sends
// nothing by design.

void AppManager::connectDoor() {}
void AppManager::connectDoorEnd(engine::HttpClient* /*client*/, engine::HttpResponse* /*response*/) {}
void AppManager::conSvr(const std::string& url, const char* data, int length, engine::Ref* target,
                        SvrResponseHandler callback) {
    conSvrData(url, data, length, target, callback, nullptr);
}
void AppManager::conSvrData(const std::string& /*url*/, const char* /*data*/, int /*length*/, engine::Ref* /*target*/,
                            SvrResponseHandler /*callback*/, void* /*userData*/) {}
std::string AppManager::makeJsonData(const Json::Value& /*json*/) { return std::string(); }
std::string AppManager::decriptJsonData(const std::string& /*text*/) { return std::string(); }
void AppManager::receiveGift(int /*giftIdx*/) {}
void AppManager::GiftEnd(engine::HttpClient* /*client*/, engine::HttpResponse* /*response*/) {}

// ---------------------------------------------------------------------------------------------
// Multiplayer listeners

void AppManager::addQdPlayGameListener(QdPlayGameListener* listener) {
    if (m_pListeners && listener) m_pListeners->push_back(listener);
}

void AppManager::removeQdPlayGameListener(QdPlayGameListener* listener) {
    if (!m_pListeners) return;
    m_pListeners->erase(std::remove(m_pListeners->begin(), m_pListeners->end(), listener), m_pListeners->end());
}

void AppManager::setQdPlayGameListener(std::vector<QdPlayGameListener*>* listeners) { m_pListeners = listeners; }

// Event pump and dispatch: not built yet (events stay queued).
void AppManager::gameMessageTimer(float /*dt*/) {}
void AppManager::QdPlayGameMessageEnd(std::string /*text*/) {}

void AppManager::onLoginSuccess() {}
void AppManager::onLoginFail() {}
void AppManager::onLogoutSuccess() {}
void AppManager::onLogoutFail() {}
void AppManager::onLoginInvited() {}
void AppManager::onInvited() {}
void AppManager::onError(std::string /*msg*/) {}
void AppManager::onMessage(std::string /*msg*/) {}
void AppManager::onSetData(std::string /*msg*/) {}

// ---------------------------------------------------------------------------------------------
// Event queue

void AppManager::appendQdPlayGameMessage(const std::string& text) {
    QueueLock lock;
    queue().push_back(text);
}

size_t AppManager::getQdPlayGameMessageCount() {
    QueueLock lock;
    return queue().size();
}

std::vector<std::string> AppManager::copyQdPlayGameMessages() {
    QueueLock lock;
    return std::vector<std::string>(queue().begin(), queue().end());
}

bool AppManager::peekOldestQdPlayGameMessage(std::string& out) {
    QueueLock lock;
    if (queue().empty()) return false;
    out = queue().front();
    return true;
}

void AppManager::removeQdPlayGameMessages(const std::string& text) {
    QueueLock lock;
    auto& q = queue();
    q.erase(std::remove(q.begin(), q.end(), text), q.end());
}

void AppManager::clearQdPlayGameMessages() {
    QueueLock lock;
    queue().clear();
}

}  // namespace vantelo
