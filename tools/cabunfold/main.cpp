// The Linux entry of cabunfold. The shell has split the command line into arguments; joined with
// blanks they are the rest of the line after the program's name, and like a Windows program of
// this kind the tool gets that line in the system code page.
#include <string>

#include "standin.h"
#include "tools/cabunfold/CabUnfold.h"

int main(int argc, char** argv) {
  standin::enterProgram(argc, argv);
  std::string line;
  for (int i = 1; i < argc; ++i) line += (i > 1 ? " " : "") + std::string(argv[i]);
  std::wstring text = standin::fromUtf8(line);
  std::string narrow(text.size(), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), narrow.data(),
                      static_cast<int>(narrow.size()), nullptr, nullptr);
  return WinMain(GetModuleHandleW(nullptr), nullptr, narrow.data(), SW_SHOW);
}
