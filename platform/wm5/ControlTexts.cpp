// The smartphone's texts that name the controls (the keys, the pen) are the plain keys.
#include "engine/TextTable.h"

const wchar_t* const buildTextSuffix = L"";
