// The Linux entry of tvn-start.
#include "standin.h"
#include "tools/launcher/Launcher.h"

int main(int argc, char** argv) {
  standin::enterProgram(argc, argv);
  return WinMain(GetModuleHandleW(nullptr), nullptr, const_cast<LPWSTR>(L""), SW_SHOW);
}
