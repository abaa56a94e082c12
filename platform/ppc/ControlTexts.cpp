// The Pocket PC's own texts that name the controls: the pen and the direction pad, no number keys.
#include "engine/TextTable.h"

const wchar_t* const buildTextSuffix = L"_PPC";
