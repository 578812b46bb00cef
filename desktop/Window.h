#pragma once
// A real window with an OpenGL ES 2.0 context. Resizable, with the game's design area letterboxed in
// it; mouse as touch; Esc and Backspace as the back key; F11 full screen; F2 the game service page;
// minimising sends the game to the background. In play the keys and the wheel give the play
// scene's input (DesktopHost::kControls lists them); the wheel scrolls any scroll view under the pointer.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "EventScript.h"

struct SDL_Window;
typedef void* SDL_GLContext;
class DesktopHost;

class DesktopWindow {
 public:
  // The shot slider's pull grows from nothing to full power in this many seconds of holding Space.
  static constexpr float kFullPullSeconds = 1.5f;
  // Design points the keys' finger moves a frame (at 60 a second) while an arrow is held.
  static constexpr float kArrowStep = 6.0f;
  static constexpr float kFineArrowStep = 0.75f;

  DesktopWindow() = default;
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // False (with the reason in error()) when no display or no GLES 2 context can be had.
  bool open(int width, int height, bool fullscreen, const std::string& title);
  const std::string& error() const { return m_strError; }
  // The host whose service page takes the back key and clicks while it is open (may be null).
  void setHost(DesktopHost* host) { m_pHost = host; }
  void setScript(EventScript script) { m_script = std::move(script); }
  // Frames on virtual time (1/60 s each) as fast as they can be drawn, instead of at 60 a second.
  void setUnpaced(bool unpaced) { m_bUnpaced = unpaced; }
  // Writes DIR/NAME.png of each screen the first time it shows and has stood for half a second
  // (NAME as NativeScreenName gives it).
  void setScreenDir(const std::string& dir) { m_strScreenDir = dir; }
  // With a screen folder: each screen's picture is also taken at this window size, into
  // DIR/WxH/NAME.png (the window is made that size for a few frames, then given its size back).
  void setLargeScreenSize(int width, int height) {
    m_nLargeWidth = width;
    m_nLargeHeight = height;
  }
  // Stops when the demo has played what it was asked to.
  void setStopWhenDemoEnds(bool stop) { m_bStopWhenDemoEnds = stop; }

  struct RunStats {
    int frames = 0;
    double seconds = 0;
    double slowestFrameMs = 0;          // the longest time from one frame's start to the next's
    int framesOver50Ms = 0;             // frames whose start came more than 50 ms after the last's
    std::vector<double> frameCpuMs;     // per drawn frame: CPU time of the update and the drawing
    std::vector<double> frameDriverMs;  // per drawn frame: of that, the time inside the driver's calls
    std::vector<double> swapMs;         // per drawn frame: the driver finishing and showing it
    // The same three, of the play scene's frames only: during the opening scatter and while aiming.
    std::vector<double> scatterCpuMs, scatterDriverMs, scatterSwapMs;
    std::vector<double> aimCpuMs, aimDriverMs, aimSwapMs;
    // The p-th percentile (0 ... 100) of samples; 0 for none.
    static double percentile(std::vector<double> samples, double p);
  };
  // Runs frames until the game ends or the window closes; quitAfterFrames > 0 stops after that
  // many, and then writes the last frame to screenshotPath (a PNG) when one is given.
  RunStats run(int quitAfterFrames, const std::string& screenshotPath = "");

  // The size the window has when not full screen, and whether it is full screen now: what the
  // runner keeps for the next start.
  int windowedWidth() const { return m_nWindowedWidth; }
  int windowedHeight() const { return m_nWindowedHeight; }
  bool isFullscreen() const { return m_bFullscreen; }
  // Asks the window system for a new windowed size (the settings page's presets); out of full
  // screen first.
  void setWindowedSize(int width, int height);
  void switchFullscreen() { toggleFullscreen(); }

 private:
  bool pumpEvents();  // false when the window was closed
  void playScript(int frame, std::string& shotPath);
  void pictureOfScreen(int frame);  // frame: the one just drawn
  void frameResized();
  void toggleFullscreen();
  void backKey();
  void keyDown(int key);
  void keyUp(int key);
  void playKeys(float dt);  // the held keys' input of one frame
  void wheel(int notches);
  void postPlayInput(const char* op, std::initializer_list<std::pair<const char*, double>> values,
                     const char* name = nullptr);
  bool m_bLeft = false, m_bRight = false, m_bUp = false, m_bDown = false, m_bShift = false;
  bool m_bArrowsHeld = false;  // the keys' finger is on the cloth
  bool m_bSpace = false;       // held: the shot slider is being pulled
  bool m_bPullCancelled = false;
  float m_fPullSeconds = 0;
  float m_fPointerX = 0;  // the pointer, pressed or not (window pixels)
  float m_fPointerY = 0;
  bool saveScreenshot(const std::string& path) const;  // the frame drawn, before it is shown
  SDL_Window* m_pWindow = nullptr;
  SDL_GLContext m_context = nullptr;
  DesktopHost* m_pHost = nullptr;
  EventScript m_script;
  std::string m_strError;
  bool m_bMouseDown = false;
  bool m_bUnpaced = false;
  std::string m_strScreenDir;
  std::string m_strScreen;  // the screen of the last frame and how many frames it has stood
  int m_nScreenFrames = 0;
  std::vector<std::string> m_screensTaken;
  int m_nLargeWidth = 0;
  int m_nLargeHeight = 0;
  std::string m_strLargePending;  // the screen whose large picture is waiting for the new size
  int m_nLargeFrames = 0;         // frames since the large size was asked for
  int m_nRestoreWidth = 0;
  int m_nRestoreHeight = 0;
  void largePicture();
  bool m_bStopWhenDemoEnds = false;
  float m_fMouseX = 0;  // where the pressed pointer was last
  float m_fMouseY = 0;
  bool m_bMinimized = false;
  bool m_bFullscreen = false;
  int m_nWidth = 0;  // drawable size in pixels
  int m_nHeight = 0;
  int m_nWindowedWidth = 0;
  int m_nWindowedHeight = 0;
  int m_nWindowedX = 0;
  int m_nWindowedY = 0;
};
