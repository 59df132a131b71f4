/*
 * Loads, searches and unloads shared libraries through the dynamic loader, answering empty or null
 * arguments itself.
 */
#include "platform/os/dynlib.h"

#include <dlfcn.h>

TDllHandle LoadDll(const std::string& FileName) {
  if (FileName.empty()) return nullptr;
  // RTLD_NOW makes unresolved symbols fail here, not at a later call.
  return ::dlopen(FileName.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* GetDllProc(TDllHandle Module, const char* Name) {
  if (Module == nullptr || Name == nullptr) return nullptr;
  return ::dlsym(Module, Name);
}

void FreeDll(TDllHandle Module) {
  if (Module != nullptr) ::dlclose(Module);
}
