// The entry function of tvn-ppc: always GAPI's frame buffer.
#include <memory>

#include "aygshell.h"
#include "platform/wm5/Entry.h"
#include "platform/ppc/SysPPC.h"
#include "platform/wm5/HandheldMain.h"
#include "platform/wm5/RenderPPC.h"

namespace {

GenericRender* newPocketPCRenderer() { return new RenderPPC; }

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand) {
  SHInitExtraControls();
  // The application object holds path buffers of kilobytes: on the heap, so a small stack does.
  auto owner = std::make_unique<SysPPC>();
  SysPPC& app = *owner;
  app.instance = instance;
  return runHandheld(app, showCommand, newPocketPCRenderer);
}
