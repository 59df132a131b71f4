// Stands in for the Windows run-time library loader (LoadLibrary, GetProcAddress, FreeLibrary)
// on dlopen/dlsym/dlclose. None of the three ever throws: a library that cannot be loaded gives
// a null handle, a missing entry point a null address.
#pragma once

#include <string>

using TDllHandle = void*;

// Loads a shared library by file name or soname (search rules of the dynamic loader).
TDllHandle LoadDll(const std::string& FileName);
void* GetDllProc(TDllHandle Module, const char* Name);
// A null handle is ignored.
void FreeDll(TDllHandle Module);
