/*
 * Looks for a window manager by reading a property of the X root window; any doubt about SDL or
 * Xlib itself counts as one being there.
 */
#include "hosts/sdl/WindowManager.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>

#include "hosts/sdl/Xlib.h"

namespace morvask {

bool WithoutWindowManager(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL refuses to fill the struct unless it carries the caller's version.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  const Xlib x;
  if (!x.internAtom || !x.getProperty || !x.free || !x.root) return false;  // ask SDL all the same
  Display* display = info.info.x11.display;
  // A window manager names its check window on the root window.
  const Atom check = x.internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  // The atom is only looked up, not created, so None means no client has ever named it.
  if (check == None) return true;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = x.getProperty(display, x.root(display), check, 0, 1, False, XA_WINDOW, &type,
                                   &format, &count, &after, &data);
  const bool found = status == Success && type == XA_WINDOW && count == 1;
  // Xlib allocates the data even when the answer is not the one wanted.
  if (data) x.free(data);
  return !found;
}

}  // namespace morvask
