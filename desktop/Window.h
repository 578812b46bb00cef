#pragma once
// A real window with an OpenGL ES 2.0 context: mouse as touch, Esc as the back key.
#include <string>

struct SDL_Window;
typedef void* SDL_GLContext;

class DesktopWindow {
 public:
  DesktopWindow() = default;
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // False (with the reason in error()) when no display or no GLES 2 context can be had.
  bool open(int width, int height, const std::string& title);
  const std::string& error() const { return m_strError; }

  // Runs frames until the game ends or the window closes; quitAfterFrames > 0 stops after that
  // many, and then writes the last frame to screenshotPath (a PNG) when one is given.
  void run(int quitAfterFrames, const std::string& screenshotPath = "");

 private:
  bool pumpEvents();  // false when the window was closed
  bool saveScreenshot(const std::string& path) const;  // the frame drawn, before it is shown
  SDL_Window* m_pWindow = nullptr;
  SDL_GLContext m_context = nullptr;
  std::string m_strError;
  bool m_bMouseDown = false;
  bool m_bMinimized = false;
  int m_nWidth = 0;
  int m_nHeight = 0;
};
