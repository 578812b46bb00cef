#pragma once
// Privacy-consent state: whether this launch must ask for consent and whether consent applies.
#include <string>

#include "engine/core/Ref.h"

namespace vantelo {

class GdprManager : public engine::Ref {
 public:
  static GdprManager* getInstance();
  static void purgeGdprManager();

  GdprManager();
  bool init();

  // Run once by the launch: true when the consent scene must be shown.
  bool checkGdprOn();
  void setAgree();
  void setDisAgree();
  void setNoEu();
  void goDetailView();

  std::string getCountry() const;
  void setCountry(const std::string& country);
  bool getGdprCheckOn() const;
  void setGdprCheckOn(bool on);
  bool getGdprAgree() const;
  void setGdprAgree(bool agree);

  // The 31 listed European countries, on the first two characters, without regard to case.
  static bool isEuCountry(const std::string& country);
  // Address of the privacy-information page ("gdpr_detail_url" setting, with a built-in default).
  static std::string detailUrl();

  // Consent applies to this player (the title offers its withdrawal).
  bool getConsentApplies() const { return m_bConsentApplies; }
  // The launch must show the consent scene first (set by checkGdprOn()).
  bool getShowConsent() const { return m_bShowConsent; }

 private:
  bool m_bEu = false;
  bool m_bCountryUnknown = false;
  bool m_bConsentApplies = false;
  bool m_bShowConsent = false;
};

}  // namespace vantelo
