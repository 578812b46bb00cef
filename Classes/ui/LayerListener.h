#pragma once

// Lifecycle hooks the launch code and the host reach through the application manager's main layer.
class LayerListener {
 public:
  virtual ~LayerListener() = default;
  virtual void onResume() = 0;
  virtual void onPause() = 0;
};
