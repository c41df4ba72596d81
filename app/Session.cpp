#include "app/Session.h"

#include <algorithm>
#include <new>

#include "platform/GameError.h"
#include "platform/Int32.h"

namespace morvask {

std::string ErrorBoxText(const std::exception& error) {
  if (auto* game = dynamic_cast<const GameError*>(&error))
    return WithErrorBoxPeriod(game->Message());
  if (dynamic_cast<const std::bad_alloc*>(&error)) return "out of memory";
  return WithErrorBoxPeriod(error.what());
}

Session::Session(const StartOptions& options, int dpi) : form_(std::make_unique<TfmMain>(options)) {
  if (dpi != 96) form_->ScaleBy(dpi, 96);
  Handle([](TfmMain& form) { form.FormResize(); });
  // Test-play begins at once, where the author asked.
  if (options.testStart) Handle([](TfmMain& form) { form.NewGame(); });
}

std::vector<std::string> Session::Handle(const std::function<void(TfmMain&)>& handler) {
  std::vector<std::string> errors;
  form_->PutOffFieldDrawing(scrollAllowed_ && pictureLent_ && shown_);
  auto run = [&](const std::function<void()>& body) {
    try {
      body();
    } catch (const std::exception& e) {
      errors.push_back(ErrorBoxText(e));
    }
  };
  run([&] { handler(*form_); });
  auto& posted = form_->PostedMessages();
  while (!posted.empty()) {
    auto message = std::move(posted.front());
    posted.pop_front();
    run(message);
  }
  return errors;
}

void Session::KeepFrameIn(Color* pixels, int width, int height) {
  TakeBackPicture();
  frame_ = Bitmap::Over(pixels, width, height);
  window_ = pixels;
  painter_.Forget();
}

void Session::KeepOwnFrame() {
  TakeBackPicture();
  frame_ = Bitmap(frame_);
  window_ = nullptr;
  shown_.reset();
}

const Bitmap& Session::Frame() {
  if (pictureLent_) form_->SettleField();  // the picture is the frame's top rows
  return frame_;
}

// The field's picture lies at the top of the window, across its whole width:
// kept in the window's top rows, the game draws a step straight where it is
// shown, and the paint that follows copies nothing.
bool Session::CanLendPicture(FontEngine& fonts) const {
  const TImage& field = form_->imgField;
  return window_ && frame_.Pixels().data() == window_ && field.Left == 0 && field.Top == 0 &&
         field.Picture.Width() == frame_.Width() && field.Picture.Height() <= frame_.Height() &&
         !field.Picture.Empty() && !PaintsOverPicture(*form_, fonts);
}

// Called right after a paint, when the window's top rows show the picture.
void Session::LendPicture() {
  Bitmap& picture = form_->imgField.Picture;
  if (pictureLent_ && picture.Pixels().data() == window_) return;
  picture = Bitmap::Over(window_, picture.Width(), picture.Height());
  pictureLent_ = true;
}

// The picture gets pixels of its own again, as they are, before anything is
// painted over it or the window's pixels go.
void Session::TakeBackPicture() {
  form_->SettleField();
  Bitmap& picture = form_->imgField.Picture;
  if (pictureLent_ && picture.Pixels().data() == window_) picture = Bitmap(picture);
  pictureLent_ = false;
}

bool Session::Paint(FontEngine& fonts) {
  scroll_ = {};
  cells_.clear();
  const bool lend = CanLendPicture(fonts);
  if (lend && pictureLent_ && PaintStep(fonts)) return true;
  shown_.reset();
  form_->SettleField();
  if (!lend) TakeBackPicture();
  damage_ = painter_.Paint(*form_, fonts, frame_);
  if (lend && frame_.Pixels().data() == window_) {
    if (const FieldLook* look = form_->PictureLook(); look && scrollAllowed_) shown_ = *look;
    LendPicture();
  }
  return !damage_.empty();
}

namespace {

// Runs of marked cells along each row, a run stacked onto the one above it
// when they span the same columns.
std::vector<Rect> CellRects(const std::vector<uint8_t>& marked, Rect view) {
  constexpr int kColumns = FieldLook::kColumns;
  std::vector<Rect> rects;
  for (int j = 0; j < FieldLook::kRows; ++j)
    for (int i = 0; i < kColumns; ++i) {
      if (!marked[j * kColumns + i]) continue;
      const int from = i;
      while (i + 1 < kColumns && marked[j * kColumns + i + 1]) ++i;
      const Rect r{view.left + from * kChipSize, view.top + j * kChipSize,
                   view.left + (i + 1) * kChipSize, view.top + (j + 1) * kChipSize};
      auto above = std::find_if(rects.begin(), rects.end(), [&](const Rect& e) {
        return e.bottom == r.top && e.left == r.left && e.right == r.right;
      });
      if (above != rects.end())
        above->bottom = r.bottom;
      else
        rects.push_back(r);
    }
  return rects;
}

}  // namespace

// A step whose view lies a cell or less from the one the window shows: the
// host moves the window's pixels, and only the cells whose tile differs from
// the one moved onto them are drawn, straight into the window's memory or by
// the host from its chips. The rest of that memory keeps the old view, so
// the picture stays put off until someone wants its pixels (Frame, or any
// other paint).
bool Session::PaintStep(FontEngine& fonts) {
  const FieldLook* now = form_->FieldPutOff() ? form_->PictureLook() : nullptr;
  if (!now || !shown_ || now->view != shown_->view || now->width != shown_->width ||
      now->height != shown_->height || !painter_.ShowsPictureAt(*form_))
    return false;
  const int di = SubWrap(now->left, shown_->left), dj = SubWrap(now->top, shown_->top);
  if (di < -1 || di > 1 || dj < -1 || dj > 1) return false;
  std::vector<uint8_t> fresh(now->tiles.size());
  for (int j = 0; j < FieldLook::kRows; ++j)
    for (int i = 0; i < FieldLook::kColumns; ++i) {
      const int si = i + di, sj = j + dj;
      const bool kept = si >= 0 && si < FieldLook::kColumns && sj >= 0 && sj < FieldLook::kRows &&
                        shown_->Tile(si, sj) == now->Tile(i, j);
      if (kept) continue;
      if (drawsChips_) {
        const int x = now->view.left + i * kChipSize, y = now->view.top + j * kChipSize;
        cells_.push_back({{x, y, x + kChipSize, y + kChipSize}, now->Tile(i, j)});
        continue;
      }
      fresh[j * FieldLook::kColumns + i] = 1;
      form_->DrawFieldCell(frame_, now->view.left, now->view.top, *now, i, j);
    }
  painter_.PictureShown(*form_);
  damage_ = painter_.Paint(*form_, fonts, frame_);
  for (const Rect& r : CellRects(fresh, now->view)) damage_.push_back(r);
  scroll_ = {now->view, -di * kChipSize, -dj * kChipSize};
  shown_ = *now;
  return !damage_.empty() || scroll_.Moves() || !cells_.empty();
}

}  // namespace morvask
