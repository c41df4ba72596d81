/*
 * Changes the window's pixels with X requests beside SDL's own drawing. The constructor sets up a
 * graphics context only when X11, the needed Xlib functions and an event type are all there, and a
 * null one turns everything else off. The pixel format and the server's chip copy are settled on
 * first use and the answer is kept. Move and DrawChips leave their requests in Xlib's buffer until
 * Flush or Put sends them. If a move lacked source pixels, the event filter turns the server's
 * report into an event that Owns recognises.
 */
#include "hosts/sdl/XScroll.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <vector>

#include "hosts/sdl/Xlib.h"

namespace morvask {

// Everything that needs Xlib's types, kept out of the header; its address is also the event
// filter's data, so it must stay put while the filter is installed.
struct XScroll::State {
  Xlib x;
  Display* display = nullptr;
  Window window = 0;
  // Used for moves within the window, with exposure reports on; non-null means the constructor got
  // all the way through.
  GC gc = nullptr;
  Uint32 lost = 0;  // the event type that asks for the whole window
  // The chips, one under the other, and the GCs that draw them.
  enum class Chips { Unknown, Kept, Lacking } chips = Chips::Unknown;
  Pixmap pixmap = 0;
  int count = 0;
  // The first copies chips out of the pixmap; the other two fill cells that have no chip.
  GC chipGc = nullptr, black = nullptr, white = nullptr;
  SDL_EventFilter previous = nullptr;
  void* previousData = nullptr;

  // Whether the window's pixels are 0xRRGGBB as the game's are, asked once.
  enum class Pixels { Unknown, Same, Other } pixels = Pixels::Unknown;
  // Filled in by AskPixels, so ImageOver may only be called after SamePixels has said yes.
  Visual* visual = nullptr;

  // Asking for the attributes is a round trip to the server, so the answer is cached, a refusal
  // included.
  bool SamePixels() {
    if (pixels == Pixels::Unknown) pixels = AskPixels() ? Pixels::Same : Pixels::Other;
    return pixels == Pixels::Same;
  }
  bool AskPixels() {
    if (!gc || !x.getWindowAttributes || !x.createImage || !x.putImage || !x.flush) return false;
    XWindowAttributes attributes{};
    if (!x.getWindowAttributes(display, window, &attributes)) return false;
    visual = attributes.visual;
    return attributes.depth == 24 && visual && visual->red_mask == 0xFF0000 &&
           visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
  }
  // An image over the caller's pixels, which stay theirs; null where X
  // would lay them out otherwise.
  XImage* ImageOver(const Color* pixels, int width, int height) {
    // Rows are taken as tightly packed, four bytes a pixel, which is what width * 4 tells X.
    XImage* image = x.createImage(
        display, visual, 24, ZPixmap, 0, const_cast<char*>(reinterpret_cast<const char*>(pixels)),
        static_cast<unsigned>(width), static_cast<unsigned>(height), 32, width * 4);
    if (!image) return nullptr;
    // This is the order of the caller's bytes; Xlib swaps them if the server wants the other.
    image->byte_order = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? LSBFirst : MSBFirst;
    // A 24-bit depth may also be stored in three bytes a pixel, and then these rows would be
    // misread.
    if (image->bits_per_pixel == 32) return image;
    Drop(image);
    return nullptr;
  }
  static void Drop(XImage* image) {
    // destroy_image frees whatever data points to, so it is cleared first.
    image->data = nullptr;  // the pixels are the caller's
    image->f.destroy_image(image);
  }

  // Puts the chips on the server, one under the other.
  bool KeepChips(const TImageList& chips) {
    if (!SamePixels() || !x.createPixmap || !x.freePixmap || !x.fillRectangle || chips.Count() == 0)
      return false;
    count = chips.Count();
    std::vector<Color> pixels;
    pixels.reserve(static_cast<size_t>(count) * kChipSize * kChipSize);
    // Row by row into one tall strip a chip wide, so chip t begins at row t * kChipSize.
    for (int t = 0; t < count; ++t)
      for (int y = 0; y < kChipSize; ++y)
        pixels.insert(pixels.end(), chips[t].onWhite.Row(y), chips[t].onWhite.Row(y) + kChipSize);
    XImage* image = ImageOver(pixels.data(), kChipSize, count * kChipSize);
    if (!image) return false;
    pixmap =
        x.createPixmap(display, window, kChipSize, static_cast<unsigned>(count * kChipSize), 24);
    chipGc = Gc(pixmap, 0);
    x.putImage(display, pixmap, chipGc, image, 0, 0, 0, 0, kChipSize,
               static_cast<unsigned>(count * kChipSize));
    black = Gc(window, kBlack);
    white = Gc(window, kWhite);
    // XPutImage has already copied the pixels into its requests, so the image and the local vector
    // can both go.
    Drop(image);
    return true;
  }
  // Copies and fills that need no word back: the chips are always there.
  GC Gc(Drawable on, Color foreground) {
    XGCValues values{};
    values.foreground = foreground;
    // With exposures on, each copy would bring back an event even when nothing was missing.
    values.graphics_exposures = False;
    return x.createGc(display, on, GCForeground | GCGraphicsExposures, &values);
  }

  // X's events reach SDL's filter as SDL_SYSWMEVENT: the server's word on a
  // copy is read and dropped, with everything else X sends, before the queue.
  static int Filter(void* data, SDL_Event* event) {
    auto* self = static_cast<State*>(data);
    // SDL holds one filter at a time, so other events are passed on to the one replaced; 1 keeps
    // an event, 0 drops it.
    if (event->type != SDL_SYSWMEVENT)
      return self->previous ? self->previous(self->previousData, event) : 1;
    const SDL_SysWMmsg* msg = event->syswm.msg;
    if (msg && msg->subsystem == SDL_SYSWM_X11) {
      const XEvent& x = msg->msg.x11.event;
      // One copy can report several missing rectangles, with count falling to 0 at the last, so a
      // copy that lacks three asks for one redraw.
      if (x.type == GraphicsExpose && x.xgraphicsexpose.drawable == self->window &&
          x.xgraphicsexpose.count == 0) {
        SDL_Event lost{};
        lost.type = self->lost;
        // The push comes back through this filter, but with its own type, so it takes the branch
        // for other events.
        SDL_PushEvent(&lost);
      }
    }
    return 0;
  }
};

XScroll::XScroll(SDL_Window* window) : state_(std::make_unique<State>()) {
  State& s = *state_;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // SdlWindow builds this member before it checks its window, so null can arrive here.
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  if (!s.x.createGc || !s.x.freeGc || !s.x.copyArea) return;
  s.lost = SDL_RegisterEvents(1);
  if (s.lost == static_cast<Uint32>(-1)) return;
  s.display = info.info.x11.display;
  s.window = info.info.x11.window;
  XGCValues values{};
  values.graphics_exposures = True;  // a copy from pixels the server lacks is reported
  s.gc = s.x.createGc(s.display, s.window, GCGraphicsExposures, &values);
  if (!s.gc) return;
  // The old filter is saved before it is replaced, and X's events are switched on only once Filter
  // is there to drop them.
  SDL_GetEventFilter(&s.previous, &s.previousData);
  SDL_SetEventFilter(State::Filter, &s);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

// Undoes the constructor: the filter goes before the State it points to. SdlWindow declares its
// window before this member, so the window is still open here.
XScroll::~XScroll() {
  State& s = *state_;
  // Without a context no filter was installed and no chips were kept.
  if (!s.gc) return;
  SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
  SDL_SetEventFilter(s.previous, s.previousData);
  for (GC gc : {s.gc, s.chipGc, s.black, s.white})
    if (gc) s.x.freeGc(s.display, gc);
  if (s.pixmap) s.x.freePixmap(s.display, s.pixmap);
}

// Only the first call's list is used: later calls return the stored answer, even if that first
// attempt failed.
bool XScroll::DrawsChips(const TImageList& chips) {
  State& s = *state_;
  if (s.chips == State::Chips::Unknown)
    s.chips = s.gc && s.KeepChips(chips) ? State::Chips::Kept : State::Chips::Lacking;
  return s.chips == State::Chips::Kept;
}

void XScroll::DrawChips(const std::vector<FieldCell>& cells) {
  State& s = *state_;
  if (s.chips != State::Chips::Kept) return;
  for (const FieldCell& c : cells) {
    const auto w = static_cast<unsigned>(c.at.Width()), h = static_cast<unsigned>(c.at.Height());
    // Tile 3 is copied from row 3 * kChipSize; a negative tile is filled black, and one past the
    // last chip white.
    if (c.tile >= 0 && c.tile < s.count)
      s.x.copyArea(s.display, s.pixmap, s.window, s.chipGc, 0, c.tile * kChipSize, w, h, c.at.left,
                   c.at.top);
    else
      s.x.fillRectangle(s.display, s.window, c.tile < 0 ? s.black : s.white, c.at.left, c.at.top, w,
                        h);
  }
}

// False means nothing was sent, and the caller has to show the rectangles another way.
bool XScroll::Put(const Bitmap& frame, const std::vector<Rect>& rects) {
  State& s = *state_;
  if (!s.SamePixels()) return false;
  XImage* image = s.ImageOver(frame.Pixels().data(), frame.Width(), frame.Height());
  if (!image) return false;
  for (const Rect& r : rects) {
    // Cut to the frame, as the image has no pixels beyond it: a rectangle from -5 to 10 becomes 0
    // to 10.
    const Rect in{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, frame.Width()),
                  std::min(r.bottom, frame.Height())};
    if (in.Width() > 0 && in.Height() > 0)
      s.x.putImage(s.display, s.window, s.gc, image, in.left, in.top, in.left, in.top,
                   static_cast<unsigned>(in.Width()), static_cast<unsigned>(in.Height()));
  }
  State::Drop(image);
  // This also sends any moves and chips queued earlier, in their order.
  s.x.flush(s.display);
  return true;
}

void XScroll::Flush() {
  State& s = *state_;
  if (s.gc) s.x.flush(s.display);
}

bool XScroll::Works() const {
  return state_->gc != nullptr;
}

void XScroll::Move(Rect area, int dx, int dy) {
  State& s = *state_;
  if (!s.gc) return;
  // Where moved pixels may land: the area overlapped with itself shifted. For an area 0 to 100
  // wide and dx = -32 that is 0 to 68, copied from 32 to 100, and the strip from 68 to 100 is left
  // to the caller.
  const Rect to{std::max(area.left, area.left + dx), std::max(area.top, area.top + dy),
                std::min(area.right, area.right + dx), std::min(area.bottom, area.bottom + dy)};
  // A step as long as the area or longer leaves no pixels to keep.
  if (to.Width() <= 0 || to.Height() <= 0) return;
  s.x.copyArea(s.display, s.window, s.window, s.gc, to.left - dx, to.top - dy,
               static_cast<unsigned>(to.Width()), static_cast<unsigned>(to.Height()), to.left,
               to.top);
}

bool XScroll::Owns(const SDL_Event& event) const {
  // Without a context the stored type may be 0 or the failure value, so it is not compared.
  return state_->gc && event.type == state_->lost;
}

}  // namespace morvask
