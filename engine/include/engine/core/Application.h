#pragma once
// The host-facing application object: one per process, its handlers called by the host.
namespace engine {

class GLView;

class Application {
 public:
  Application();
  virtual ~Application();
  static Application* getInstance();

  virtual bool applicationDidFinishLaunching() = 0;
  virtual void applicationDidEnterBackground() = 0;
  virtual void applicationWillEnterForeground() = 0;

  // Runs the launch handler; the host then drives frames with Director::mainLoop.
  int run();
};

// The view the host created for its drawing surface (null before the surface exists).
GLView* sharedGLView();
GLView* createSharedGLView(float width, float height);
void purgeSharedGLView();

}  // namespace engine
