// The entry function of a handheld build run in-process on the headless stand-in: the order of
// start-up and shutdown, the renderer it chooses, and every way start-up can stop. Built once for
// each build (TVN_VARIANT_PPC for the Pocket PC).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/HostileFiles.h"
#include "support/ProgramRun.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/SoundManager.h"
#include "platform/wm5/Entry.h"
#include "platform/wm5/HandheldMain.h"
#include "standin.h"

namespace {

#ifdef TVN_VARIANT_PPC
// kPocketPC is fixed at compile time by TVN_VARIANT_PPC, and every test below uses it to pick
// which calls, frames and messages to expect.
constexpr bool kPocketPC = true;
#else
constexpr bool kPocketPC = false;
#endif

// Whether `expected` appears in `log` in this order, other lines between them allowed.
testing::AssertionResult inOrder(const std::vector<std::string>& log, const std::vector<std::string>& expected) {
  // Each expected line is searched for starting just past the previous match, so the order counts
  // and a repeated line needs its own later occurrence: with the log {A, B, A}, the lists {A, A}
  // and {B, A} pass but {B, B} fails.
  auto at = log.begin();
  for (const std::string& line : expected) {
    at = std::find(at, log.end(), line);
    if (at == log.end()) {
      std::string all;
      for (const std::string& l : log) all += "\n  " + l;
      // On failure the whole call log is printed, one indented line per entry, so the trace shows
      // where the sequence broke.
      return testing::AssertionFailure() << "missing, or out of order: " << line << "\nlog:" << all;
    }
    ++at;
  }
  return testing::AssertionSuccess();
}

bool logHas(const std::string& line) {
  // Unlike inOrder, this only asks whether the line appears anywhere in the call log.
  const auto& log = standin::callLog();
  return std::find(log.begin(), log.end(), line) != log.end();
}

class HandheldEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    ownInstanceScope();
    standin::reset();
    standin::selectBackend(standin::Backend::Headless);
    installHandheldResources();
    // The module path puts the executable inside the temporary program folder, named after the
    // variant, so the entry function finds its data next to it.
    standin::setModulePath(program.folder() + (kPocketPC ? L"tvn-ppc.exe" : L"tvn-wm5sp.exe"));
    program.enter();
    // The program ends at the first moment it waits for input.
    standin::setIdleHook([] { PostQuitMessage(0); });
  }
  void TearDown() override { standin::reset(); }

  // WinMain is called in-process with this module's handle, no previous instance, an empty command
  // line and SW_SHOW; the const_cast is needed because WinMain takes a non-const LPWSTR.
  int runEntry() { return WinMain(GetModuleHandleW(nullptr), nullptr, const_cast<LPWSTR>(L""), SW_SHOW); }

  TempDir program;
};

// After any run, no DirectDraw object or surface may still be alive, and every load of the library
// must be matched by a free; the smartphone's probe-then-reload counts as two of each.
void expectDirectDrawReleased() {
  const standin::DirectDrawCounts n = standin::directDrawCounts();
  EXPECT_EQ(n.objectsAlive, 0);
  EXPECT_EQ(n.surfacesAlive, 0);
  EXPECT_EQ(n.libraryLoads, n.libraryFrees);
}

}  // namespace

TEST_F(HandheldEntry, StartsInItsOrderDrawsTheLoadingScreenFirstAndTearsDown) {
  linkProgramData(program);
  bool firstFrameSeen = false;
  // The present hook fires on every presented frame, so the flag limits these checks to the first
  // one.
  standin::setPresentHook([&] {
    if (firstFrameSeen) return;
    firstFrameSeen = true;
    // The loading screen, before sound starts.
    EXPECT_EQ(sys->loadingScreen, 1);
    EXPECT_TRUE(standin::soundLog().empty());
    EXPECT_TRUE(logHas("GXOpenDisplay 0x01"));
  });
  // A complete run ends with -1, while each failed start below ends with 0.
  EXPECT_EQ(runEntry(), -1);
  EXPECT_TRUE(firstFrameSeen);
  EXPECT_EQ(sys, nullptr) << "the application object ends with the entry";
  EXPECT_EQ(soundManager, nullptr);

  // The smartphone probes ddraw.dll for DirectDrawCreate and frees it, then loads it again to
  // create the object and its surface; its last FreeLibrary comes only after GAPI is closed.
  std::vector<std::string> renderer = {"LoadLibraryW ddraw.dll", "GetProcAddressW DirectDrawCreate",
                                       "FreeLibrary ddraw.dll",  "LoadLibraryW ddraw.dll",
                                       "GetProcAddressW DirectDrawCreate", "DirectDrawCreate",
                                       "SetCooperativeLevel 0x0", "CreateSurface 0x40"};
  std::vector<std::string> expected = {"SHInitExtraControls"};
  if (!kPocketPC) expected.insert(expected.end(), renderer.begin(), renderer.end());
  for (const char* line : {"SHFullScreen 0x2a", "GXOpenDisplay 0x01", "GXOpenInput", "GXGetDefaultKeys 2",
                           "GXCloseDisplay", "GXCloseInput"})
    expected.push_back(line);
  if (!kPocketPC) expected.push_back("FreeLibrary ddraw.dll");
  EXPECT_TRUE(inOrder(standin::callLog(), expected));
  if (kPocketPC) {
    EXPECT_FALSE(logHas("LoadLibraryW ddraw.dll")) << "the Pocket PC always draws through GAPI";
    EXPECT_GT(standin::presentedFrames(), 0);
  } else {
    EXPECT_EQ(standin::presentedFrames(), 0) << "the smartphone draws through DirectDraw where it has it";
  }
  EXPECT_FALSE(standin::soundLog().empty());
  EXPECT_EQ(standin::soundLog().back(), "FSOUND_Close");
  EXPECT_TRUE(standin::messageBoxes().empty());
  expectDirectDrawReleased();
}

TEST_F(HandheldEntry, WithoutDirectDrawTheSmartphoneUsesGapiWithItsViewport) {
  linkProgramData(program);
  // dramBuffer describes a display refreshed from memory, which is what makes the smartphone set a
  // GAPI viewport.
  standin::DisplayGeometry dram;
  dram.dramBuffer = true;
  standin::setDisplayGeometry(dram);
  // Both ways DirectDraw can be missing are tried: no library at all, or a library without
  // DirectDrawCreate.
  for (bool library : {false, true}) {
    SCOPED_TRACE(library ? "ddraw.dll without its entry" : "no ddraw.dll");
    standin::DirectDrawDevice d;
    d.library = library;
    d.entry = false;
    standin::setDirectDrawDevice(d);
    EXPECT_EQ(runEntry(), -1);
    EXPECT_FALSE(logHas("DirectDrawCreate"));
    EXPECT_GT(standin::presentedFrames(), 0);
    // A display refreshed from memory gets a viewport on the smartphone only.
    EXPECT_EQ(logHas("GXSetViewport 105 50 0 0"), !kPocketPC);
    expectDirectDrawReleased();
    // reset clears everything SetUp configured, so resources, module path, display geometry and
    // the idle hook are installed again before the next pass.
    standin::reset();
    installHandheldResources();
    standin::setModulePath(program.folder() + L"tvn.exe");
    standin::setDisplayGeometry(dram);
    standin::setIdleHook([] { PostQuitMessage(0); });
  }
}

namespace {

// The shipped data but for one file of the scripts folder.
void linkDataWithoutScript(const TempDir& dir, const std::string& script) {
  // Everything shipped is linked except the scripts folder, which is rebuilt from one symlink per
  // shipped script, leaving out only the one named.
  linkProgramData(dir, {"scripts"});
  const std::filesystem::path scripts = shippedData() / "scripts";
  std::filesystem::create_directories(dir.file("scripts"));
  for (const auto& entry : std::filesystem::directory_iterator(scripts))
    if (entry.path().filename() != script)
      std::filesystem::create_symlink(entry.path(), dir.file("scripts/" + entry.path().filename().string()));
}

}  // namespace

TEST_F(HandheldEntry, EveryFailedStartEndsWithExitCodeZeroAfterDeletingWhatWasMade) {
  const struct {
    const char* what;
    std::function<void(const TempDir&)> prepare;
    std::wstring message;  // the one message box ('$' for the folder); empty for none
    // Whether start-up got as far as opening the GAPI display before failing; only the two GAPI
    // cases do.
    bool displayOpened;
    // Only the smartphone loads DirectDraw, so this case is skipped on the Pocket PC.
    bool smartphoneOnly;
  } cases[] = {
      {"no checkfile.bin", [](const TempDir& d) { linkProgramData(d, {"checkfile.bin"}); },
       L"Game data cannot be read: $checkfile.bin: No such file or directory", false, false},
      {"a wrong checkfile.bin",
       [](const TempDir& d) {
         linkProgramData(d, {"checkfile.bin"});
         d.write("checkfile.bin", "TVCC broken");
       },
       L"Game data is corrupted", false, false},
      {"no fonts", [](const TempDir& d) { linkProgramData(d, {"textures"}); },
       L"Cannot load $textures/mainfont.tga: No such file or directory", false, false},
      {"a font nobody may read",
       [](const TempDir& d) {
         linkProgramData(d, {"textures"});
         std::filesystem::create_directory(d.file("textures"));
         plantUnreadable(d.file("textures/mainfont.tga"), Unreadable::NoRightToRead);
       },
       L"Cannot load $textures/mainfont.tga: Permission denied", false, false},
      {"DirectDraw refuses its surface",
       [](const TempDir& d) {
         linkProgramData(d);
         standin::DirectDrawDevice device;
         device.failCreateSurface = true;
         standin::setDirectDrawDevice(device);
       },
       L"", false, true},
      {"no interface script", [](const TempDir& d) { linkDataWithoutScript(d, "ui.xml"); },
       L"Cannot load $scripts/ui.xml: No such file or directory", false, false},
      {"GAPI refuses the display",
       [](const TempDir& d) {
         linkProgramData(d);
         standin::setGapiFailures(true, false);
       },
       L"", true, false},
      {"GAPI refuses the keys",
       [](const TempDir& d) {
         linkProgramData(d);
         standin::setGapiFailures(false, true);
       },
       L"", true, false},
  };
  for (const auto& c : cases) {
    if (c.smartphoneOnly && kPocketPC) continue;
    SCOPED_TRACE(c.what);
    TempDir folder;
    // Each case gets a fresh folder, and its path is what replaces '$' in the expected message.
    standin::setModulePath(folder.folder() + L"tvn.exe");
    c.prepare(folder);

    EXPECT_EQ(runEntry(), 0);
    EXPECT_EQ(sys, nullptr);
    EXPECT_EQ(soundManager, nullptr);
    EXPECT_TRUE(standin::soundLog().empty()) << "sound never started";
    const auto& boxes = standin::messageBoxes();
    if (c.message.empty()) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      std::wstring message = c.message;
      // Only the first '$' is replaced, so "$textures/mainfont.tga" becomes the folder path
      // followed by "textures/mainfont.tga".
      if (message.find(L'$') != std::wstring::npos) message.replace(message.find(L'$'), 1, folder.folder());
      EXPECT_EQ(boxes[0].text, message);
    }
    // The display must have been opened exactly when the case says, and never in a case that
    // failed earlier.
    EXPECT_EQ(logHas("GXOpenDisplay 0x01"), c.displayOpened);
    // Display and keys are closed again, and the renderer goes after them.
    if (c.displayOpened) {
      EXPECT_TRUE(inOrder(standin::callLog(), {"GXCloseDisplay", "GXCloseInput"}));
    }
    expectDirectDrawReleased();

    // As in the previous test, reset undoes the resources and the idle hook, so both are set up
    // again for the next case.
    standin::reset();
    installHandheldResources();
    standin::setIdleHook([] { PostQuitMessage(0); });
  }
}

TEST_F(HandheldEntry, WithoutSoundTheGameRunsSilently) {
  linkProgramData(program);
  // With no audio device the game still runs to its normal end of -1 and shows no message box.
  standin::setNoAudioDevice(true);
  EXPECT_EQ(runEntry(), -1);
  EXPECT_TRUE(standin::messageBoxes().empty());
}
