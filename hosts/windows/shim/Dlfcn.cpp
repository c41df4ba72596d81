/*
 * Loads DLLs and finds their functions through the Windows loader, with the error text kept per
 * thread. dlopen and dlsym report through Failed, which stores the text with the Windows error
 * number and supplies the null they return.
 */
#include <dlfcn.h>

#include <string>
#include <utility>

#include "hosts/windows/shim/Win32.h"

using namespace morvask::windows;

namespace {

// The thread's last failure, as dlerror tells it once.
std::string& LastError() {
  thread_local std::string error;
  return error;
}

void* Failed(const std::string& what) {
  LastError() = what + " (Windows error " + std::to_string(GetLastError()) + ")";
  return nullptr;
}

}  // namespace

void* dlopen(const char* name, int flags) {
  // A plain load tries the program's folder, then the bare name by the system's own search.
  // RTLD_NOLOAD looks just among modules already in the process.
  const std::wstring beside = Wide(ProgramFolder() + "\\" + name);
  HMODULE library = (flags & RTLD_NOLOAD) ? GetModuleHandleW(Wide(name).c_str())
                                          : LoadLibraryExW(beside.c_str(), nullptr, 0);
  if (!library && !(flags & RTLD_NOLOAD)) library = LoadLibraryW(Wide(name).c_str());
  return library ? library : Failed(std::string(name) + ": cannot be loaded");
}

void* dlsym(void* library, const char* name) {
  const FARPROC function = GetProcAddress(static_cast<HMODULE>(library), name);
  if (!function) return Failed(std::string(name) + ": not found");
  return reinterpret_cast<void*>(function);
}

int dlclose(void* library) {
  return FreeLibrary(static_cast<HMODULE>(library)) ? 0 : -1;
}

const char* dlerror() {
  thread_local std::string told;
  // Taking the text empties the record, so a second call gives null. told keeps the characters
  // alive until this thread's next dlerror.
  told = std::exchange(LastError(), {});
  return told.empty() ? nullptr : told.c_str();
}
