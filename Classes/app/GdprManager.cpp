/*
 * Keeps the privacy-consent answer in the stored settings and decides at launch whether the player
 * must be asked. init() records the country the host reports and derives the flags from it;
 * checkGdprOn() then either raises the consent flags or settles the matter through setNoEu(). The
 * three answer methods each write both stored settings and m_bConsentApplies, so disk and memory
 * stay in step.
 */
#include "app/GdprManager.h"

#include <strings.h>

#include "engine/base/Log.h"
#include "engine/io/UserDefault.h"
#include "platform/bridge/HostBridge.h"

namespace vantelo {

namespace {
GdprManager* g_gdpr = nullptr;

const char* const kEuCountries[] = {"AT", "BE", "BG", "CY", "CZ", "DE", "DK", "EE", "ES", "FI", "FR",
                                    "GB", "GR", "HR", "HU", "IE", "IT", "LT", "LU", "LV", "MT", "NL",
                                    "PL", "PT", "RO", "SE", "SI", "SK", "IS", "LI", "NO"};
const char* const kDefaultDetailUrl = "https://www.ferrolin.com/privacy";

engine::UserDefault* store() { return engine::UserDefault::getInstance(); }
// Handed to the settings' writer thread: the consent screens never wait for the disk.
void flushStore(const char* key) {
  if (!store()->flushInBackground()) engine::log("GdprManager: the setting \"%s\" could not be written to disk", key);
}
}  // namespace

GdprManager* GdprManager::getInstance() {
  if (!g_gdpr) {
    g_gdpr = new GdprManager();
    g_gdpr->init();
  }
  return g_gdpr;
}

void GdprManager::purgeGdprManager() {
  if (g_gdpr) g_gdpr->release();
  g_gdpr = nullptr;
}

GdprManager::GdprManager() = default;

bool GdprManager::isEuCountry(const std::string& country) {
  // The comparison needs two characters; anything after them is ignored, so "deu" matches "DE".
  if (country.size() < 2) return false;
  for (const char* code : kEuCountries)
    if (strncasecmp(country.c_str(), code, 2) == 0) return true;
  return false;
}

bool GdprManager::init() {
  HostBridge* host = getHostBridge();
  const std::string reported = host ? host->gdpr_getCountry() : std::string();
  setCountry(reported);
  m_bConsentApplies = getGdprAgree();
  m_bEu = isEuCountry(getCountry());
  // Without a host the text is empty, which counts as unknown, as does "null" in any letter case.
  m_bCountryUnknown = reported.empty() || strcasecmp(reported.c_str(), "null") == 0;
  m_bShowConsent = false;
  return true;
}

bool GdprManager::checkGdprOn() {
  // The setting defaults to true, so a first launch gets past this; after setAgree() or setNoEu()
  // the flags are left as init() set them.
  if (!getGdprCheckOn()) return false;
  if (!m_bCountryUnknown && m_bEu) {
    m_bConsentApplies = true;
    m_bShowConsent = true;
    return true;
  }
  // An unknown country lands here too: no consent scene, and later launches skip the question.
  setNoEu();
  return false;
}

void GdprManager::setAgree() {
  setGdprAgree(true);
  setGdprCheckOn(false);
  m_bConsentApplies = true;
}

void GdprManager::setDisAgree() {
  setGdprAgree(false);
  // The check stays on, so the next launch from a listed country asks again.
  setGdprCheckOn(true);
  m_bConsentApplies = false;
}

void GdprManager::setNoEu() {
  setGdprAgree(false);
  setGdprCheckOn(false);
  m_bConsentApplies = false;
}

std::string GdprManager::detailUrl() { return store()->getStringForKey("gdpr_detail_url", kDefaultDetailUrl); }

void GdprManager::goDetailView() {
  if (HostBridge* host = getHostBridge()) host->gdpr_openUrl(detailUrl());
}

std::string GdprManager::getCountry() const { return store()->getStringForKey("GDPR_COUNTRY", ""); }
void GdprManager::setCountry(const std::string& country) {
  store()->setStringForKey("GDPR_COUNTRY", country);
  flushStore("GDPR_COUNTRY");
}
bool GdprManager::getGdprCheckOn() const { return store()->getBoolForKey("GDPR_CHECK_ON", true); }
void GdprManager::setGdprCheckOn(bool on) {
  store()->setBoolForKey("GDPR_CHECK_ON", on);
  flushStore("GDPR_CHECK_ON");
}
bool GdprManager::getGdprAgree() const { return store()->getBoolForKey("GDPR_AGREE", false); }
void GdprManager::setGdprAgree(bool agree) {
  store()->setBoolForKey("GDPR_AGREE", agree);
  flushStore("GDPR_AGREE");
}

}  // namespace vantelo
