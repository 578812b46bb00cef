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

// Desktop demo and table log: scripted players drive the game through the same touches and keys a
// person gives, and every settled turn can be written down for comparing two devices' tables.
struct NativeDemoOptions {
  std::string games;  // "s3,s4,t3,t4,o3,o4" (single, two players, online; 3- or 4-ball); "" the default
  int count = 0;      // games to finish; 0: no end
  unsigned long long seed = 1;
  int rematches = -1;  // results answered with a rematch in a row before leaving; -1 a seeded choice
  int giveUpGame = 0;  // this game (from 1) is given up after giveUpShot of the demo's shots; 0 none
  int giveUpShot = 2;
  int closeGame = 0;  // mid-game of this game (after closeShot shots) the demo asks for the close
  int closeShot = 2;
  bool pauses = true;
  bool drags = false;        // the demo's own seeded drags take the shots, not the computer hand
  int strength = -1;         // the computer hand's strength: 0 easy, 1 normal, 2 hard, 3 champion; -1 by game
  float pace = 2.0f;         // the computer hand's pace (1: a person's)
  bool virtualTime = false;  // frames on virtual time: searches are waited for, runs repeat
};
// False with the reason when the options do not make sense.
bool NativeDemoStart(const NativeDemoOptions& options, std::string& error);
bool NativeTableLogOpen(const std::string& path);
// Before each frame: the demo's players act. After each frame: the table log looks at the table.
void NativeDemoBeforeFrame(float dt);
void NativeDemoAfterFrame();
bool NativeDemoFinished();
bool NativeDemoWantsClose();
// What the frame on screen is doing, for frame timings: 0 anything else, 1 the opening scatter of
// the play scene, 2 the play scene aiming.
int NativeFramePhase();
// A short name of what is on screen ("title", "title-choice", "single3-aim", "two4-result", ...;
// "" during transitions and for screens without one), for pictures of each screen.
std::string NativeScreenName();
// Drops the demo and closes the table log (before the teardown).
void NativeDemoStop();
