#pragma once
// The application object: launch, background, foreground and teardown of the whole game.
#include <string>

#include "app/AppFlags.h"
#include "engine/core/Application.h"
#include "engine/core/Types.h"

namespace vantelo {

// One entry of the resource-directory table.
struct Resource {
  engine::Size size;
  char directory[100];
};

// Screen classes, looked up by frame height: "medium", "large", "small".
extern const Resource mediumResource;
extern const Resource largeResource;
extern const Resource smallResource;

// The directory for a frame height, and the content scale factor it implies.
const Resource& screenResourceForHeight(float frameHeight);
// The language directory for a device language code (compared without regard to case).
const char* languageDirectoryFor(const std::string& language);

class AppDelegate : public engine::Application {
 public:
  AppDelegate();
  ~AppDelegate() override;

  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;

  // Registers the scenes of this layer that the services open by id (the launch does it first).
  static void registerSceneFactories();

  // What the launch chose, for the host's logs and for tests.
  const std::string& getFirstSceneName() const { return m_strFirstScene; }

 private:
  std::string m_strFirstScene;
};

}  // namespace vantelo
