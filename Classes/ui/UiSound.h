#pragma once
// The UI kit's widgets play their sounds (a popup's click) through one hook that the application
// registers while its sound catalogue is alive; with no hook installed they stay silent.
#include <functional>
#include <string>

using UiSoundHook = std::function<void(const std::string& key)>;

void setUiSoundHook(UiSoundHook hook);
void playUiSound(const std::string& key);
