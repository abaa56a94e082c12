// The handhelds show their free memory on the game screen: memory is what runs out there.
#include "engine/GenericRender.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/Text.h"
#include "windows.h"

void GenericUI::drawFreeMemory() {
  GenericRender* r = sys->renderer;
  if (!r) return;
  MEMORYSTATUS status;
  status.dwLength = sizeof status;
  GlobalMemoryStatus(&status);
  const wchar_t* line = formatString(L"Free mem: %.1f Mb", static_cast<double>(status.dwAvailPhys) / 1048576.0);
  r->drawText(0, r->width - r->textWidth(0, line) - 4, 0, line);
}
