// Opening a web address in the desktop's browser (the rate prompt's store page).
#pragma once

#include <string>
#include <vector>

namespace Ostrel::Engine {

class IUrlOpener {
 public:
  virtual ~IUrlOpener() = default;
  // False when the address is refused or could not be handed on.
  virtual bool OpenUrl(const std::string& url) = 0;
};

// Hands http and https addresses to xdg-open, started without a shell. With `allowDesktop` false (headless
// and offscreen runs) nothing is started: a log line names the address instead.
class DesktopUrlOpener : public IUrlOpener {
 public:
  explicit DesktopUrlOpener(bool allowDesktop) : allowDesktop_(allowDesktop) {}
  ~DesktopUrlOpener() override;
  bool OpenUrl(const std::string& url) override;

  // An http:// or https:// address without control characters or spaces.
  static bool IsWebAddress(const std::string& url);

 private:
  void Reap(bool wait);
  bool allowDesktop_;
  std::vector<int> children_;
};

}  // namespace Ostrel::Engine
