// The desktop's own texts that name the controls: the mouse, the arrow keys and Space.
#include "engine/TextTable.h"

const wchar_t* const buildTextSuffix = L"_PC";
