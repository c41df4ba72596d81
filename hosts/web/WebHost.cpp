#include "hosts/web/WebHost.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <cstdint>
#include <span>
#include <string>

#include "text/Encoding.h"

namespace morvask::web {
namespace {

// A rectangle of the frame into the canvas, as the canvas's own RGBA bytes.
EM_JS(void, PutPixels, (const uint32_t* rgba, int x, int y, int w, int h),
      { Module.morvaskPresent(rgba, x, y, w, h); });
EM_JS(void, ShowBox, (const char* utf8), { Module.morvaskShowError(UTF8ToString(utf8)); });
EM_JS(bool, StartAudio, (void* host), { return Module.morvaskStartAudio(host); });
EM_JS(void, RunAudio, (bool on), { Module.morvaskRunAudio(on); });
EM_JS(void, Ready, (void* host, int width, int height),
      { Module.morvaskReady(host, width, height); });

// The canvas's R, G, B, A bytes as one little-endian word.
constexpr uint32_t CanvasPixel(Color c) {
  return 0xFF000000u | (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
}
static_assert(CanvasPixel(0x123456) == 0xFF563412u);

}  // namespace

WebHost::WebHost(std::unique_ptr<SoundSystem> sound, std::unique_ptr<Session> session)
    : sound_(std::move(sound)), session_(std::move(session)) {
  session_->Form().UseFonts(fonts_);
  sound_->SetOutput([this](AudioMixer& mixer) {
    // Render calls the wake-up with the mixer held: the end is delivered
    // from a callback of its own.
    mixer.SetWakeUp([this] {
      if (!endPending_) emscripten_async_call(DeliverEnded, this, 0);
      endPending_ = true;
    });
    mixer_ = &mixer;
    return StartAudio(this);
  });
}

void WebHost::Start() {
  session_->UseClock([] { return static_cast<uint64_t>(emscripten_get_now()); });
  const TfmMain& form = session_->Form();
  Ready(this, form.ClientWidth(), form.ClientHeight());
  // The first paint covers the whole window.
  Show({});
}

void WebHost::KeyDown(int key, int source) {
  session_->KeyDown(key, source);  // runs nothing: a hold begins
  Schedule();
}

void WebHost::KeyUp(int key, int source) {
  Show(session_->KeyUp(key, source));
}

void WebHost::KeysLost() {
  session_->KeysLost();
  Schedule();
}

void WebHost::Pull(float* out, int frames) {
  if (mixer_) mixer_->Render(out, frames);
}

void WebHost::Show(const Session::Errors& errors) {
  for (const std::string& error : errors) ShowBox(SjisToUtf8(error).c_str());
  SyncAudio();
  if (session_->Paint(fonts_)) Present(session_->Damage());
  if (!session_->PaintError().empty()) ShowBox(session_->PaintError().c_str());
  Schedule();
}

// The bytes are made here rather than by the page: a script loop over a
// whole frame held the first frame back by tens of milliseconds. The buffer
// is not cleared first: every byte of it is written before it is sent.
void WebHost::Present(const std::vector<Rect>& rects) {
  const Bitmap& frame = session_->Frame();
  const std::span<const Color> pixels = frame.Pixels();
  for (const Rect& r : rects) {
    if (r.Width() <= 0 || r.Height() <= 0) continue;
    const size_t size = static_cast<size_t>(r.Width()) * r.Height();
    if (size > rgbaSize_) {
      rgba_ = std::make_unique_for_overwrite<uint32_t[]>(size);
      rgbaSize_ = size;
    }
    uint32_t* out = rgba_.get();
    for (int y = r.top; y < r.bottom; ++y) {
      const Color* row = pixels.data() + static_cast<size_t>(y) * frame.Width();
      for (int x = r.left; x < r.right; ++x) *out++ = CanvasPixel(row[x]);
    }
    PutPixels(rgba_.get(), r.left, r.top, r.Width(), r.Height());
  }
}

void WebHost::Schedule() {
  if (timeout_) emscripten_clear_timeout(timeout_);
  timeout_ = 0;
  if (const int wait = session_->WakeIn(); wait >= 0)
    timeout_ = emscripten_set_timeout(Wake, wait, this);
}

void WebHost::SyncAudio() {
  if (mixer_) RunAudio(mixer_->AnyPlaying());
}

void WebHost::Wake(void* self) {
  auto* host = static_cast<WebHost*>(self);
  host->timeout_ = 0;
  host->Show(host->session_->Advance());
}

void WebHost::DeliverEnded(void* self) {
  auto* host = static_cast<WebHost*>(self);
  host->endPending_ = false;
  host->Show(host->session_->Handle([host](TfmMain&) { host->mixer_->DeliverEnded(); }));
}

}  // namespace morvask::web
