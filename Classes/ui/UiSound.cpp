/*
 * Passes sound keys to one replaceable hook, built on first use.
 */
#include "ui/UiSound.h"

#include <utility>

namespace {
UiSoundHook& hook() {
  static UiSoundHook h;
  return h;
}
}  // namespace

void setUiSoundHook(UiSoundHook h) { hook() = std::move(h); }

void playUiSound(const std::string& key) {
  if (hook()) hook()(key);
}
