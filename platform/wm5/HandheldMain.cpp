#include "platform/wm5/HandheldMain.h"

#include "ai/ComputerPlayer.h"
#include "engine/GenericRender.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/Log.h"
#include "engine/SoundManager.h"
#include "game/Game.h"
#include "gx.h"
#include "screens/ScreenHooks.h"
#include "standin.h"

namespace {

constexpr UINT kTitleString = 1;
constexpr UINT kClassString = 2;
constexpr WORD kIcon = 101;

// The way back, in the order the objects depend on each other: the window tree uses the
// renderer's textures, and the sound manager's destructor closes the sound library.
void tearDown(GenericSys& app) {
  delete app.ui;
  app.setUI(nullptr);
  delete app.renderer;
  app.renderer = nullptr;
  delete soundManager;
  soundManager = nullptr;
}

}  // namespace

void installHandheldResources() {
  standin::setStringResource(kTitleString, L"Tarvenn");
  standin::setStringResource(kClassString, L"KVRPPC");
}

int runHandheld(GenericSys& app, int showCommand, GenericRender* (*newRenderer)()) {
  app.loadWindowStrings(kTitleString, kClassString);
  if (!app.createMainWindow(showCommand, LoadIconW(app.instance, MAKEINTRESOURCEW(kIcon)))) return 0;

  app.setUI(new GenericUI);
  app.ui->loadConfig();
  if (!app.attachRenderer(newRenderer())) {
    tearDown(app);
    return 0;
  }
  installScreenHooks(*app.ui);
  if (!app.ui->loadUI()) {
    tearDown(app);
    return 0;
  }
  // Without the display nothing the game draws would ever be seen.
  if (!app.openDisplay()) {
    writeLog(L"The display or the keys cannot be opened\n");
    app.closeDisplay();
    tearDown(app);
    return 0;
  }
  app.drawFrame();

  soundManager = new SoundManager;
  soundManager->init();  // without sound the game runs silently
  installComputerPlayer(game);
  game.init();
  const int exitCode = app.run();

  GXCloseDisplay();
  GXCloseInput();
  tearDown(app);
  return exitCode;
}
