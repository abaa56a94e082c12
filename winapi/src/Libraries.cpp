// The libraries loaded so far stay loaded to the end of the process.
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

#include "State.h"

namespace standin::detail {

void keepLoadedLibraries() {
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* object, size_t, void* list) {
        if (object->dlpi_name && *object->dlpi_name) static_cast<std::vector<std::string>*>(list)->push_back(object->dlpi_name);
        return 0;
      },
      &names);
  // Opened again (never to be closed) once the loader's list is let go: marked to stay, each is
  // only counted once more.
  for (const std::string& name : names) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace standin::detail
