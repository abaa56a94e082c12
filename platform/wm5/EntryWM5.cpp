// The entry function of tvn-wm5sp.
#include <memory>

#include "aygshell.h"
#include "platform/wm5/Entry.h"
#include "platform/wm5/HandheldMain.h"
#include "platform/wm5/RenderDDraw.h"
#include "platform/wm5/SysWM5.h"

namespace {

// DirectDraw where the device has it, GAPI's frame buffer otherwise.
GenericRender* newSmartphoneRenderer() {
  if (probeDirectDraw()) return new RenderDDraw;
  return new RenderPPC;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand) {
  SHInitExtraControls();
  // The application object holds path buffers of kilobytes: on the heap, so a small stack does.
  auto owner = std::make_unique<SysWM5>();
  SysWM5& app = *owner;
  app.instance = instance;
  return runHandheld(app, showCommand, newSmartphoneRenderer);
}
