/*
 * Looks up a set of Xlib functions by name in the libX11 already in the process and keeps them as
 * pointers. The constructor does all the lookups, and callers then call through the members. A
 * pointer stays null when the library or its symbol is not found, so test it before the call.
 */
#pragma once
// Xlib as SDL loaded it: the game does not link it, and off X11 (no library
// loaded) none of this is there.
#include <X11/Xlib.h>
#include <dlfcn.h>

namespace morvask {

// decltype takes each signature from the X11 header without using the function, so no link
// dependency arises.
struct Xlib {
  decltype(&XInternAtom) internAtom = nullptr;
  decltype(&XGetWindowProperty) getProperty = nullptr;
  decltype(&XFree) free = nullptr;
  decltype(&XDefaultRootWindow) root = nullptr;
  decltype(&XCreateGC) createGc = nullptr;
  decltype(&XFreeGC) freeGc = nullptr;
  decltype(&XCopyArea) copyArea = nullptr;
  decltype(&XGetWindowAttributes) getWindowAttributes = nullptr;
  decltype(&XCreateImage) createImage = nullptr;
  decltype(&XPutImage) putImage = nullptr;
  decltype(&XCreatePixmap) createPixmap = nullptr;
  decltype(&XFreePixmap) freePixmap = nullptr;
  decltype(&XFillRectangle) fillRectangle = nullptr;
  decltype(&XFlush) flush = nullptr;

  Xlib() {
    // RTLD_NOLOAD yields a handle only if the library is already loaded.
    void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!lib) return;
    Find(lib, internAtom, "XInternAtom");
    Find(lib, getProperty, "XGetWindowProperty");
    Find(lib, free, "XFree");
    Find(lib, root, "XDefaultRootWindow");
    Find(lib, createGc, "XCreateGC");
    Find(lib, freeGc, "XFreeGC");
    Find(lib, copyArea, "XCopyArea");
    Find(lib, getWindowAttributes, "XGetWindowAttributes");
    Find(lib, createImage, "XCreateImage");
    Find(lib, putImage, "XPutImage");
    Find(lib, createPixmap, "XCreatePixmap");
    Find(lib, freePixmap, "XFreePixmap");
    Find(lib, fillRectangle, "XFillRectangle");
    Find(lib, flush, "XFlush");
    // Gives back just the reference dlopen added.
    dlclose(lib);  // SDL keeps it loaded
  }

 private:
  // F is deduced from the member, so the cast always matches its declared type.
  template <typename F>
  static void Find(void* lib, F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(lib, name));
  }
};

}  // namespace morvask
