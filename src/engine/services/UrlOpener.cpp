// The desktop opener: xdg-open through posix_spawnp, its children reaped as they finish.
#include "engine/services/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#ifdef __EMSCRIPTEN__
#include "engine/web/Browser.h"
#endif

// Checks a web address and hands it to xdg-open or, in web builds, to the browser. OpenUrl first
// reaps finished children, then refuses what IsWebAddress rejects, and only then logs or launches.
// Started processes stay in children_ until a later OpenUrl or the destructor finds them ended.
extern char** environ;

namespace Ostrel::Engine {

DesktopUrlOpener::~DesktopUrlOpener() { Reap(false); }

bool DesktopUrlOpener::IsWebAddress(const std::string& url) {
  std::string lower = url.substr(0, 8);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  std::size_t scheme = 0;
  if (lower.rfind("https://", 0) == 0)
    scheme = 8;
  else if (lower.rfind("http://", 0) == 0)
    scheme = 7;
  else
    return false;
  if (url.size() <= scheme) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

void DesktopUrlOpener::Reap(bool wait) {
  for (auto it = children_.begin(); it != children_.end();) {
    int status = 0;
    pid_t r = waitpid(*it, &status, wait ? 0 : WNOHANG);
    // With WNOHANG, 0 means the child is still running and stays listed; its pid or an error drops
    // the entry.
    it = r == 0 ? it + 1 : children_.erase(it);
  }
}

bool DesktopUrlOpener::OpenUrl(const std::string& url) {
  Reap(false);
  if (!IsWebAddress(url)) {
    Log::Warning("not opened, not an http or https address: " + url);
    return false;
  }
  if (!allowDesktop_) {
    Log::Info("Open URL: " + url);
    return true;
  }
#ifdef __EMSCRIPTEN__
  if (!Web::OpenInNewTab(url)) {
    Log::Warning("the browser did not open a tab for " + url);
    return false;
  }
#else
  std::string arg = url;
  char* argv[] = {const_cast<char*>("xdg-open"), arg.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
  if (rc != 0) {
    Log::Warning("could not start xdg-open for " + url);
    return false;
  }
  // Success here only means that the process started; its exit status is not looked at.
  children_.push_back(int(pid));
#endif
  Log::Info("Open URL: " + url);
  return true;
}

}  // namespace Ostrel::Engine
