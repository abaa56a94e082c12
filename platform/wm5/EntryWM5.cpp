// The entry function of tvn-wm5sp.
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
  SysWM5 app;
  app.instance = instance;
  return runHandheld(app, showCommand, newSmartphoneRenderer);
}
