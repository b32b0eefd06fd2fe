// The rewarded-video service the game's ad adapter talks to, and the local service that plays its videos on
// game time without a network.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Hooks.h"

namespace Ostrel::Engine {

class Runtime;

enum class AdGender { Unknown, Male, Female };

// What an ad request asks for; the local service records it and serves every request alike.
struct AdRequest {
  std::vector<std::string> testDevices;
  std::vector<std::string> keywords;
  AdGender gender = AdGender::Unknown;
  int birthYear = 0, birthMonth = 0, birthDay = 0;  // 0: not given
  bool childDirectedGiven = false;
  bool childDirected = false;
  std::vector<std::pair<std::string, std::string>> extras;
};

struct AdReward {
  std::string type;
  double amount = 0;
};

// One rewarded video. Its events arrive later, on the thread that pumps the service (the game's main thread),
// never from inside the call that caused them.
class RewardedVideo {
 public:
  virtual ~RewardedVideo() = default;
  Delegate<> OnAdLoaded;
  Delegate<const std::string&> OnAdFailedToLoad;  // the service's message
  Delegate<> OnAdOpening;
  Delegate<const std::string&> OnAdFailedToShow;  // the service's message
  Delegate<const AdReward&> OnUserEarnedReward;
  Delegate<> OnAdClosed;

  virtual void LoadAd(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  // A loaded video can be shown once; showing one that is not loaded ends in OnAdFailedToShow.
  virtual void Show() = 0;
  virtual const std::string& UnitId() const = 0;
};

class IRewardedVideoService {
 public:
  virtual ~IRewardedVideoService() = default;
  // Whether the app is paused while a video covers it.
  virtual void SetPauseAppWhileShowing(bool pause) = 0;
  virtual void Initialize(const std::string& appId) = 0;
  virtual std::shared_ptr<RewardedVideo> CreateRewardedVideo(const std::string& unitId) = 0;
};

enum class RewardedVideoMode {
  Ready,   // every load succeeds loadSeconds after it is asked for
  None,    // every load fails
  Manual,  // nothing happens until QueueManual says so
};

enum class ManualAdEvent { Loaded, Failed, Reward, Closed };

// Shows a playing video on screen (a full-screen overlay in a window); optional.
class IRewardedVideoOverlay {
 public:
  virtual ~IRewardedVideoOverlay() = default;
  // The video starts; secondsToReward < 0 when the overlay has no countdown (manual runs). `onClose` is the
  // player's close button, offered once ShowClose is called; empty when the service closes by itself.
  virtual void Open(double secondsToReward, std::function<void()> onClose) = 0;
  // Seconds left until the reward, for the countdown.
  virtual void SetRemaining(double seconds) = 0;
  virtual void ShowClose() = 0;
  virtual void Close() = 0;
};

struct LocalRewardedVideoSettings {
  RewardedVideoMode mode = RewardedVideoMode::Ready;
  double loadSeconds = 0.5;  // game time from LoadAd to loaded (or failed, in None)
  double playSeconds = 1.0;  // game time from Show to the reward
  // The video waits for the player's close button after the reward instead of closing at once.
  bool closeByPlayer = false;

  // Settings of a run: automation runs keep the contract's one-second play; a player in a window watches a
  // short countdown and closes the video by hand.
  static LocalRewardedVideoSettings ForRun(RewardedVideoMode mode, bool windowed, bool stepped);
};

class LocalRewardedVideoService : public IRewardedVideoService, public IWorldHold {
 public:
  // `now` reads the frame clock in seconds (it keeps running while a video holds the world).
  LocalRewardedVideoService(LocalRewardedVideoSettings settings, std::function<double()> now);
  ~LocalRewardedVideoService() override;

  // Makes the service, hands it to the runtime as its IRewardedVideoService and pumps its events in a late
  // phase of every frame.
  static std::shared_ptr<LocalRewardedVideoService> Install(Runtime& rt, LocalRewardedVideoSettings settings);

  void SetPauseAppWhileShowing(bool pause) override { pauseWhileShowing_ = pause; }
  void Initialize(const std::string& appId) override;
  std::shared_ptr<RewardedVideo> CreateRewardedVideo(const std::string& unitId) override;

  // Delivers every event that has come due by game time now(), in the order they were caused.
  void Pump();

  // Manual mode: that event of the current video (the last one created that still exists) is delivered at
  // the next Pump. False with a reason in other modes or without a video.
  bool QueueManual(ManualAdEvent event, std::string& error);

  void SetOverlay(std::unique_ptr<IRewardedVideoOverlay> overlay) { overlay_ = std::move(overlay); }

  RewardedVideoMode Mode() const { return settings_.mode; }
  bool Initialized() const { return initialized_; }
  const std::string& AppId() const { return appId_; }
  bool PausesAppWhileShowing() const { return pauseWhileShowing_; }
  // The request of the last LoadAd (for checks).
  const AdRequest& LastRequest() const { return lastRequest_; }
  int LoadCount() const { return loads_; }
  // From a video's opening to its closing; the app stands still then when it pauses while showing.
  bool VideoOpen() const { return open_ && !playing_.expired(); }
  // An open video holds the world where it pauses the app.
  bool HoldsWorld() const override { return VideoOpen() && PausesAppWhileShowing(); }

  class Video;

 private:
  enum class Kind { Loaded, FailedToLoad, Opening, FailedToShow, Reward, Closed, OfferClose };
  struct Pending {
    double due;
    uint64_t sequence;
    std::weak_ptr<Video> video;
    Kind kind;
    std::string message;
  };
  friend class Video;
  void Post(const std::shared_ptr<Video>& video, Kind kind, double delay, std::string message = {});
  void Deliver(Video& video, const Pending& p);
  void OnLoad(const std::shared_ptr<Video>& video, const AdRequest& request);
  void OnShow(const std::shared_ptr<Video>& video);
  void PlayerClosed(const std::weak_ptr<Video>& video);

  LocalRewardedVideoSettings settings_;
  std::function<double()> now_;
  std::vector<Pending> pending_;
  std::vector<std::weak_ptr<Video>> videos_;
  std::unique_ptr<IRewardedVideoOverlay> overlay_;
  std::weak_ptr<Video> playing_;
  double playEnds_ = 0;
  uint64_t sequence_ = 0;
  bool initialized_ = false;
  bool pauseWhileShowing_ = false;
  bool open_ = false;
  std::string appId_;
  AdRequest lastRequest_;
  int loads_ = 0;
};

}  // namespace Ostrel::Engine
