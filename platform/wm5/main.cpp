// The Linux entry of a handheld build: its resources, then its entry function.
#include "platform/wm5/Entry.h"
#include "platform/wm5/HandheldMain.h"
#include "standin.h"

int main(int argc, char** argv) {
  standin::enterProgram(argc, argv);
  installHandheldResources();
  return WinMain(GetModuleHandleW(nullptr), nullptr, const_cast<LPWSTR>(L""), SW_SHOW);
}
