// The bot mode of a session.
#include <iostream>

#include "app/Session.h"

namespace Ostrel::Trivane::App {

int Session::RunBot() {
  std::cerr << "the bot is not available yet\n";
  return 2;
}

}  // namespace Ostrel::Trivane::App
