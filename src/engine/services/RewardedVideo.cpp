// The local rewarded-video service: loads, plays and pays out on game time, one frame pump at a time.
#include "engine/services/RewardedVideo.h"

#include <algorithm>

#include "engine/Runtime.h"

namespace Ostrel::Engine {

// Runs rewarded videos as a state machine fed by a queue ordered by time. LoadAd and Show only
// change state and post events; Pump later takes out those that are due and Deliver invokes the
// video's delegates, so no handler runs inside the call that caused it. A video that plays through
// goes from Loading to Loaded, Showing and Done. The service holds videos weakly: the game's
// pointer keeps one alive, and events of a released video are dropped. Nothing here locks, so
// calls belong on the pumping thread.
class LocalRewardedVideoService::Video : public RewardedVideo, public std::enable_shared_from_this<Video> {
 public:
  enum class State { Idle, Loading, Loaded, Showing, Done };

  Video(LocalRewardedVideoService& service, std::string unitId)
      : service_(service), unitId_(std::move(unitId)) {}

  void LoadAd(const AdRequest& request) override { service_.OnLoad(shared_from_this(), request); }
  bool IsLoaded() const override { return state == State::Loaded; }
  void Show() override { service_.OnShow(shared_from_this()); }
  const std::string& UnitId() const override { return unitId_; }

  State state = State::Idle;

 private:
  LocalRewardedVideoService& service_;  // outlives its videos' use: videos only call it from game code
  std::string unitId_;
};

namespace {
constexpr double DueTolerance = 1e-6;  // frame times are sums of float steps
}

LocalRewardedVideoSettings LocalRewardedVideoSettings::ForRun(RewardedVideoMode mode, bool windowed,
                                                              bool stepped) {
  LocalRewardedVideoSettings s;
  s.mode = mode;
  if (windowed && !stepped) {
    s.playSeconds = 5.0;
    s.closeByPlayer = true;
  }
  return s;
}

LocalRewardedVideoService::LocalRewardedVideoService(LocalRewardedVideoSettings settings,
                                                     std::function<double()> now)
    : settings_(settings), now_(std::move(now)) {}

LocalRewardedVideoService::~LocalRewardedVideoService() = default;

std::shared_ptr<LocalRewardedVideoService> LocalRewardedVideoService::Install(
    Runtime& rt, LocalRewardedVideoSettings settings) {
  Runtime* runtime = &rt;
  auto service = std::make_shared<LocalRewardedVideoService>(
      settings, [runtime] { return runtime->AppClock().frameTime; });
  rt.SetService<IRewardedVideoService>(service);
  // The phase callback holds the service weakly, so it does not keep it alive and does nothing
  // once it is gone.
  std::weak_ptr<LocalRewardedVideoService> weak = service;
  // The same object answers as the world hold, so HoldsWorld reads the state that Deliver changes.
  rt.SetService<IWorldHold>(service);
  rt.OnPhase(FramePhase::Services, [weak](float) {
    if (auto s = weak.lock()) s->Pump();
  });
  return service;
}

void LocalRewardedVideoService::Initialize(const std::string& appId) {
  appId_ = appId;
  initialized_ = true;
}

std::shared_ptr<RewardedVideo> LocalRewardedVideoService::CreateRewardedVideo(const std::string& unitId) {
  auto video = std::make_shared<Video>(*this, unitId);
  // Dropping released videos here keeps the list from growing. The creation order must stay, since
  // QueueManual searches from the back.
  videos_.erase(std::remove_if(videos_.begin(), videos_.end(), [](auto& w) { return w.expired(); }),
                videos_.end());
  videos_.push_back(video);
  return video;
}

void LocalRewardedVideoService::Post(const std::shared_ptr<Video>& video, Kind kind, double delay,
                                     std::string message) {
  Pending p{now_() + delay, ++sequence_, video, kind, std::move(message)};
  // Keeps the queue sorted by due time, then by order of posting. Two events posted at time 10
  // with a delay of 1 are both due at 11 and leave in the order they were posted.
  auto at = std::upper_bound(pending_.begin(), pending_.end(), p, [](const Pending& a, const Pending& b) {
    return a.due < b.due || (a.due == b.due && a.sequence < b.sequence);
  });
  pending_.insert(at, std::move(p));
}

void LocalRewardedVideoService::OnLoad(const std::shared_ptr<Video>& video, const AdRequest& request) {
  lastRequest_ = request;
  ++loads_;
  // A load asked for during playback is recorded and counted but posts nothing, so the playing
  // video keeps its state.
  if (video->state == Video::State::Showing) return;
  video->state = Video::State::Loading;
  if (!initialized_) {
    Post(video, Kind::FailedToLoad, 0, "The service is not initialised.");
    return;
  }
  switch (settings_.mode) {
    case RewardedVideoMode::Ready:
      Post(video, Kind::Loaded, settings_.loadSeconds);
      break;
    case RewardedVideoMode::None:
      Post(video, Kind::FailedToLoad, settings_.loadSeconds, "No fill.");
      break;
    case RewardedVideoMode::Manual:
      break;  // waits for the driver
  }
}

void LocalRewardedVideoService::OnShow(const std::shared_ptr<Video>& video) {
  if (video->state != Video::State::Loaded) {
    Post(video, Kind::FailedToShow, 0, "The ad is not ready to be shown.");
    return;
  }
  // The state changes at once, before Opening is delivered, so a second Show in the same frame
  // ends in FailedToShow.
  video->state = Video::State::Showing;
  playing_ = video;
  playEnds_ = now_() + settings_.playSeconds;
  Post(video, Kind::Opening, 0);
  if (settings_.mode == RewardedVideoMode::Manual) return;
  // Posted before the closing event, which has the same delay: the sequence number then makes the
  // reward arrive first.
  Post(video, Kind::Reward, settings_.playSeconds);
  Post(video, settings_.closeByPlayer ? Kind::OfferClose : Kind::Closed, settings_.playSeconds);
}

void LocalRewardedVideoService::PlayerClosed(const std::weak_ptr<Video>& video) {
  // A press after the video has closed or been released is ignored; otherwise the closing goes
  // through the queue like any other event.
  if (auto v = video.lock())
    if (v->state == Video::State::Showing) Post(v, Kind::Closed, 0);
}

bool LocalRewardedVideoService::QueueManual(ManualAdEvent event, std::string& error) {
  if (settings_.mode != RewardedVideoMode::Manual) {
    error = "ad events are delivered by hand only with --ads manual";
    return false;
  }
  std::shared_ptr<Video> current;
  for (auto it = videos_.rbegin(); it != videos_.rend() && !current; ++it) current = it->lock();
  if (!current) {
    error = "no rewarded video has been created yet";
    return false;
  }
  switch (event) {
    case ManualAdEvent::Loaded:
      Post(current, Kind::Loaded, 0);
      break;
    case ManualAdEvent::Failed:
      Post(current, Kind::FailedToLoad, 0, "Failed by the driver.");
      break;
    case ManualAdEvent::Reward:
      Post(current, Kind::Reward, 0);
      break;
    case ManualAdEvent::Closed:
      Post(current, Kind::Closed, 0);
      break;
  }
  return true;
}

void LocalRewardedVideoService::Pump() {
  double now = now_();
  // A video waiting for its close button is still Showing after playEnds_, hence the clamp to
  // zero. Manual runs have no countdown to update.
  if (overlay_)
    if (auto v = playing_.lock())
      if (v->state == Video::State::Showing && settings_.mode != RewardedVideoMode::Manual)
        overlay_->SetRemaining(std::max(0.0, playEnds_ - now));
  // Only what is due now; events caused by these handlers wait for a later pump.
  std::vector<Pending> due;
  // With the tolerance, an event due at 0.5 still goes out in a frame whose summed time is
  // 0.4999995 instead of one frame later.
  auto end = pending_.begin();
  while (end != pending_.end() && end->due <= now + DueTolerance) ++end;
  // Due events leave the queue before any handler runs, because a handler may call LoadAd or Show,
  // and the insertion would invalidate iterators into pending_. It also stops a handler that
  // retries a zero-delay failure from looping within one pump.
  due.assign(std::make_move_iterator(pending_.begin()), std::make_move_iterator(end));
  pending_.erase(pending_.begin(), end);
  for (auto& p : due)
    if (auto v = p.video.lock()) Deliver(*v, p);
}

void LocalRewardedVideoService::Deliver(Video& video, const Pending& p) {
  switch (p.kind) {
    case Kind::Loaded:
      // A late load result must not reset a video that has moved on. After two LoadAd calls, the
      // first result may lead to Show; the second then arrives during playback and is dropped.
      if (video.state == Video::State::Showing || video.state == Video::State::Done) return;
      video.state = Video::State::Loaded;
      video.OnAdLoaded.Invoke();
      break;
    case Kind::FailedToLoad:
      if (video.state == Video::State::Showing || video.state == Video::State::Done) return;
      video.state = Video::State::Idle;
      video.OnAdFailedToLoad.Invoke(p.message);
      break;
    case Kind::Opening:
      if (overlay_) {
        // The close callback holds the video weakly, so an overlay that keeps it does not extend
        // the video's life.
        std::weak_ptr<Video> weak = p.video;
        std::function<void()> onClose;
        if (settings_.closeByPlayer) onClose = [this, weak] { PlayerClosed(weak); };
        overlay_->Open(settings_.mode == RewardedVideoMode::Manual ? -1.0 : settings_.playSeconds, onClose);
      }
      // Set before the delegate runs, so handlers of the opening already see the world held where
      // videos pause the app.
      open_ = true;
      video.OnAdOpening.Invoke();
      break;
    case Kind::FailedToShow:
      video.OnAdFailedToShow.Invoke(p.message);
      break;
    case Kind::Reward:
      video.OnUserEarnedReward.Invoke(AdReward{"Reward", 1});
      break;
    case Kind::OfferClose:
      // Without an overlay there is no button to press, so the video closes by itself at the next
      // pump instead of staying open for good.
      if (overlay_)
        overlay_->ShowClose();
      else
        Post(p.video.lock(), Kind::Closed, 0);
      break;
    case Kind::Closed:
      // State, hold and overlay are cleared before the delegate runs, so a handler sees the video
      // finished and the world released.
      video.state = Video::State::Done;
      open_ = false;
      if (overlay_) overlay_->Close();
      video.OnAdClosed.Invoke();
      break;
  }
}

}  // namespace Ostrel::Engine
