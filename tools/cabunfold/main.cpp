// The Linux entry of cabunfold. The shell has split the command line into arguments; joined with
// blanks they are the rest of the line after the program's name, which comes to the tool as it
// comes to the games: UTF-8 bytes of the system turned into UTF-16, and back at every file call.
#include <string>

#include "standin.h"
#include "tools/cabunfold/CabUnfold.h"

int main(int argc, char** argv) {
  standin::enterProgram(argc, argv);
  std::string line;
  for (int i = 1; i < argc; ++i) line += (i > 1 ? " " : "") + std::string(argv[i]);
  std::wstring text = standin::fromUtf8(line);
  return wWinMain(GetModuleHandleW(nullptr), nullptr, text.data(), SW_SHOW);
}
