// An X server of a test's own (Xvfb) on a free display, for whole-program tests on a display a
// player would see; it ends with the object.
#pragma once

#include <sys/types.h>

#include <string>

class XServer {
 public:
  // `screen` as Xvfb takes it (width x height x depth): its one mode.
  explicit XServer(const std::string& screen = "1280x1024x24");
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  // ":N", or empty when the server did not start (Xvfb comes with the xvfb package).
  const std::string& display() const { return display_; }
  // Kills the server at once, as a crash of it would, and waits until it has ended.
  void crash();

 private:
  pid_t pid_ = -1;
  std::string display_;
};
