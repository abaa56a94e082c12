// The desktop game tvn-pc: its entry function and the Linux program around it.
//
// The settings are read and the display mode chosen before the window exists, because the
// window's size and style follow from them; the renderer comes after the window has its final
// size, since its screen is the window's client area. Exit code 1 after a run, 0 when start-up
// ends early (no display, a second start, no window, bad data, no OpenGL or fonts, no interface).
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "ai/ComputerPlayer.h"
#include "engine/GenericUI.h"
#include "engine/Log.h"
#include "engine/SoundManager.h"
#include "engine/Text.h"
#include "game/Game.h"
#include "platform/desktop/RenderX86_GL.h"
#include "platform/desktop/SysX86.h"
#include "screens/ScreenHooks.h"
#include "standin.h"
#include "windows.h"

namespace {

// The program's string and icon resources.
constexpr UINT kTitle = 103;
constexpr UINT kClassName = 109;
constexpr UINT kIcon = 107;

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand) {
  // The application object holds path buffers of kilobytes: on the heap, so a small stack does.
  auto owner = std::make_unique<SysX86>();
  SysX86& desktop = *owner;
  desktop.instance = instance;
  desktop.loadWindowStrings(kTitle, kClassName);
  auto* ui = new GenericUI;
  desktop.setUI(ui);
  ui->loadConfig();

  desktop.enumVideoModes();
  desktop.chooseFirstStartSettings();
  desktop.SetVideoMode();
  if (!desktop.createMainWindow(showCommand, LoadIconW(instance, MAKEINTRESOURCEW(kIcon)))) {
    delete ui;
    return 0;
  }
  desktop.placeWindow();

  if (!desktop.attachRenderer(new RenderX86_GL)) {
    delete ui;
    return 0;
  }
  installScreenHooks(*ui);
  if (!ui->loadUI()) {
    delete ui;
    delete desktop.renderer;
    desktop.renderer = nullptr;
    return 0;
  }
  desktop.drawFrame();

  soundManager = new SoundManager;
  soundManager->init();
  selectCodePage();
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));

  installComputerPlayer(game);
  game.init();
  desktop.run();

  delete ui;
  desktop.ui = nullptr;
  // Its textures' objects are deleted in the context, which stays current to the end.
  delete desktop.renderer;
  desktop.renderer = nullptr;
  delete soundManager;
  soundManager = nullptr;
  return 1;
}

int main(int argc, char** argv) {
  standin::enterProgram(argc, argv);
  // Started from anywhere, the game works in its program folder.
  const std::string folder = standin::toUtf8(GenericSys::programFolder());
  if (!folder.empty() && chdir(folder.c_str()) != 0) perror(folder.c_str());
  // Until its window shows this may be a second start: the log leaves the running copy's file
  // alone. A start that ends early for another reason writes what it held, which says why.
  holdLog();
  // A desktop's display: without one the start ends before anything else is read or written, as
  // one whose window cannot be made does (the stand-in has said why).
  int code = 0;
  if (standin::useDesktopDisplay()) {
    // The resources of this build.
    standin::setStringResource(kTitle, L"Tarvenn");
    standin::setStringResource(kClassName, L"KVRX86");
    code = WinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
  }
  releaseLog();
  return code;
}
