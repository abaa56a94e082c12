// Kernel objects behind HANDLE (files, searches, processes), shared by the stand-in's source files.
// Only handles in the live set are accepted, so a stale or foreign handle fails cleanly;
// CloseHandle removes an object from the set and deletes it.
#pragma once

#include <set>

#include "winapi/types.h"

namespace standin::detail {

struct KernelObject {
  virtual ~KernelObject() = default;
};

inline std::set<KernelObject*>& live() {
  static std::set<KernelObject*> objects;
  return objects;
}

template <class T>
T* lookup(HANDLE h) {
  auto* obj = static_cast<KernelObject*>(h);
  if (!live().count(obj)) return nullptr;
  return dynamic_cast<T*>(obj);
}

inline HANDLE track(KernelObject* obj) {
  live().insert(obj);
  return obj;
}

}  // namespace standin::detail
