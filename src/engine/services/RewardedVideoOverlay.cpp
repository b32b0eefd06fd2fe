// The rewarded-video overlay built from interface elements on its own top-most canvas.
#include "engine/services/RewardedVideoOverlay.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/Runtime.h"
#include "engine/ui/UiBuild.h"

namespace Ostrel::Engine {

namespace {
// A white play triangle on transparent, anti-aliased along its edges.
std::shared_ptr<const Texture> PlayTriangle() {
  auto t = std::make_shared<Texture>();
  const int n = 64;
  t->name = t->image.name = "video_play";
  t->image.width = t->image.height = n;
  // Every byte starts at 255, so the colour stays white even where a pixel ends up transparent,
  // and the loop only has to write alpha.
  t->image.rgba.assign(std::size_t(n) * n * 4, 255);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float u = (x + 0.5f) / n, v = (y + 0.5f) / n;
      // Inside the three edges of (0.25,0.15) (0.25,0.85) (0.85,0.5), measured in pixels.
      float left = (u - 0.25f) * n;
      // The cross product with the edge from (0.25,0.15) to (0.85,0.5), divided by that edge's
      // length (0.6 and 0.35 give 0.6946), is a signed distance, positive inside; times n it is in
      // pixels.
      float top = ((0.85f - 0.25f) * (v - 0.15f) - (0.5f - 0.15f) * (u - 0.25f)) / 0.6946f * n;
      float bottom = ((0.85f - 0.25f) * (0.85f - v) - (0.85f - 0.5f) * (u - 0.25f)) / 0.6946f * n;
      // The nearest edge decides, and being outside any one of them makes d negative.
      float d = std::min(left, std::min(top, bottom));
      // Alpha ramps over one pixel across the edge: a centre right on it gets 127, half a pixel
      // inside is opaque, half a pixel outside is clear.
      t->image.rgba[(std::size_t(y) * n + x) * 4 + 3] = uint8_t(std::clamp(d + 0.5f, 0.0f, 1.0f) * 255);
    }
  return t;
}

TextStyle Label(float size, Color color) {
  TextStyle t;
  t.fontSize = size;
  t.color = color;
  t.bold = true;
  return t;
}
}  // namespace

// Runs from Open while root_ is empty and fills the references that the other methods use.
void RewardedVideoOverlay::Build() {
  World& w = rt_.Scene();
  GameObject& canvas = UiBuild::Canvas(w, "Rewarded_Video", {1080, 1920}, 0.5f, SortOrder);
  root_ = &canvas;
  PanelStyle black;
  black.color = Color{0.02f, 0.02f, 0.05f, 0.97f};
  UiBuild::Panel(w, &canvas, "Cover", Place::Fill(), black);
  PanelStyle screen;
  screen.color = Color::Hex(0x2A2550);
  screen.cornerRadius = 40;
  screen.raycastTarget = false;
  GameObject& frame =
      UiBuild::Panel(w, &canvas, "Screen", Place::At(Anchors::Center(), {0, 80}, {840, 540}), screen);
  PanelStyle play;
  play.color = Color{1, 1, 1, 0.9f};
  // Half the disc's 180 side, which rounds the square into a circle.
  play.cornerRadius = 90;
  play.raycastTarget = false;
  UiBuild::Panel(w, &frame, "Disc", Place::At(Anchors::Center(), {0, 40}, {180, 180}), play);
  Sprite triangle;
  triangle.name = "video_play";
  triangle.texture = PlayTriangle();
  UiBuild::Image(w, &frame, "Play", Place::At(Anchors::Center(), {10, 40}, {110, 110}), triangle,
                 Color::Hex(0x2A2550))
      .GetComponent<Image>()
      ->raycastTarget = false;
  UiBuild::Text(w, &frame, "Title", Place::At(Anchors::Bottom(), {0, 80}, {820, 90}), {},
                Label(56, Color{1, 1, 1, 1}))
      .GetComponent<Text>()
      ->Localize("video.title");
  // Left empty here because SetRemaining and ShowClose supply the words.
  countdown_ = &UiBuild::Text(w, &canvas, "Countdown", Place::At(Anchors::Center(), {0, -300}, {800, 90}), "",
                              Label(60, Color{1, 1, 1, 0.9f}));
  PanelStyle track;
  track.color = Color{1, 1, 1, 0.15f};
  track.cornerRadius = 14;
  track.raycastTarget = false;
  GameObject& barTrack =
      UiBuild::Panel(w, &canvas, "Progress", Place::At(Anchors::Center(), {0, -400}, {700, 28}), track);
  PanelStyle fill;
  fill.color = Color::Hex(0xFFC940);
  fill.cornerRadius = 14;
  fill.raycastTarget = false;
  bar_ = &UiBuild::FilledImage(w, &barTrack, "Fill", Place::Fill(), FillMethod::Horizontal, fill);
  ButtonStyle closeStyle;
  closeStyle.face.color = Color{1, 1, 1, 0.2f};
  closeStyle.face.cornerRadius = 60;
  // The UTF-8 bytes of the multiplication sign, used as a close cross.
  closeStyle.label = "\xC3\x97";
  closeStyle.text = Label(80, Color{1, 1, 1, 1});
  GameObject& close = UiBuild::Button(w, &canvas, "Close",
                                      Place::At(Anchors::TopRight(), {-110, -110}, {120, 120}), closeStyle);
  // Looks up onClose_ at the press, so one button serves the callback of each later Open and does
  // nothing once Close has cleared it.
  close.GetComponent<Button>()->AddUnownedListener([this] {
    if (onClose_) onClose_();
  });
  close_ = &close;
}

void RewardedVideoOverlay::Open(double secondsToReward, std::function<void()> onClose) {
  if (!root_) Build();
  onClose_ = std::move(onClose);
  total_ = secondsToReward;
  // Must come before SetRemaining below: it forces a new label even when this video starts at the
  // same second the last one showed.
  shownSeconds_ = NothingShown;
  root_->SetActive(true);
  close_->SetActive(false);
  SetRemaining(secondsToReward);
}

// Expects total_ from Open. Seconds round up, so 4.2 left reads 5, while the tiny subtraction
// keeps 5.0000001 from reading 6. A negative total means no countdown, just the playing text.
void RewardedVideoOverlay::SetRemaining(double seconds) {
  if (!root_) return;
  // The words change once a second at most: relabelled only then, not every frame the video shows.
  const int shown = total_ < 0 ? -1 : int(std::ceil(seconds - 1e-6));
  auto* t = countdown_ ? countdown_->GetComponent<Text>() : nullptr;
  if (t && shown != shownSeconds_) {
    shownSeconds_ = shown;
    if (shown < 0)
      t->Localize("video.playing");
    else
      t->Localize("video.rewardIn", {{"n", std::to_string(shown)}});
  }
  // With 7.5 of 30 seconds left the bar is at 0.75; a zero or negative total leaves it empty and
  // avoids the division.
  if (auto* image = bar_ ? bar_->GetComponent<Image>() : nullptr)
    image->fillAmount = total_ > 0 ? float(1.0 - seconds / total_) : 0.0f;
}

void RewardedVideoOverlay::ShowClose() {
  if (!root_) return;
  if (auto* t = countdown_ ? countdown_->GetComponent<Text>() : nullptr) t->Localize("video.earned");
  // The label no longer matches a number, so a following SetRemaining would write its own text
  // again.
  shownSeconds_ = NothingShown;
  if (auto* image = bar_ ? bar_->GetComponent<Image>() : nullptr) image->fillAmount = 1;
  if (close_) close_->SetActive(true);
}

// Drops the callback without calling it and only hides the canvas, which the next Open shows
// again.
void RewardedVideoOverlay::Close() {
  onClose_ = nullptr;
  if (GameObject* root = root_.Get()) root->SetActive(false);
}

}  // namespace Ostrel::Engine
