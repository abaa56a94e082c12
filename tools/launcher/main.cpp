// The Linux entry of tvn-start.
#include "tools/launcher/Launcher.h"

int main() { return WinMain(GetModuleHandleW(nullptr), nullptr, const_cast<LPWSTR>(L""), SW_SHOW); }
