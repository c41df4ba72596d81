#pragma once
// Libraries loaded by name on Windows: DLLs beside the program first.
#define RTLD_LAZY 0x1
#define RTLD_NOW 0x2
#define RTLD_LOCAL 0
#define RTLD_GLOBAL 0x100
#define RTLD_NOLOAD 0x4
#define RTLD_NODELETE 0x1000

void* dlopen(const char* name, int flags);
void* dlsym(void* library, const char* name);
int dlclose(void* library);
// What the last failed call of this thread was about.
const char* dlerror();
