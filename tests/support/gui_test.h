// Shared by the suites that open windows: starts the host once, and a fixture
// that gives each test fresh process-wide state and destroys the windows it
// made.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "host/message_loop.h"
#include "host/window.h"

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HostStart();
    HostSetZoom(2);
    HostReleaseCapture();
    DrainQueue();
  }
  void TearDown() override {
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
      if (HostIsWindow(*it)) HostDestroyWindow(*it);
    windows_.clear();
    DrainQueue();
  }
  // Windows made by the test; destroyed at its end.
  HostWindow Keep(HostWindow w) {
    windows_.push_back(w);
    return w;
  }
  // Drops whatever is queued without handling it (a paint request means the
  // queue is empty).
  static void DrainQueue() {
    HostMessage m;
    while (HostPeekMessage(&m, true) && m.type != kMsgPaint) {
    }
  }

 private:
  std::vector<HostWindow> windows_;
};
