#pragma once
// What the host application calls into the native library. The JNI layer wraps each of these as a
// native method of com/quandor/util/NativeMethods; the desktop runner calls them directly.
#include <string>

// Library load: keeps the host's virtual machine for later bridge calls; returns the native
// interface version the library speaks (1.4, as 0x00010004).
int NativeOnLoad(void* javaVM);
// Drawing surface created (or re-created after a loss) with its size in pixels.
void NativeSurfaceCreated(int width, int height);

void NativeContinueGame(bool flag);
void NativeSetSoundMuteOn();
void NativeSetSoundMuteOff();
void NativeSetSoundResume();
void NativeGoEnd();
void NativeCountryCode(int code);
void NativeSetCloudReset(bool flag);
bool NativeGetCloudReset();
void NativeSetPause();
void NativeQdPlayGameMessageEnd(const std::string& message);

// Host handlers of the application object: the activity went to the background or came back.
void NativeEnterBackground();
void NativeEnterForeground();
// Runs the teardown of the application object (the host is closing the library).
void NativeShutdown();
// Name of the first scene the launch ran ("" before the launch); hosts print it.
std::string NativeFirstSceneName();

// Hooks run when a lost drawing surface comes back (the renderer registers its reloads here).
using SurfaceReloadHook = void (*)();
void NativeAddSurfaceReloadHook(SurfaceReloadHook hook);
