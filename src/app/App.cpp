// Entry of the game binary: options, then one session in the chosen mode.
#include "app/App.h"

#include <iostream>

#include "app/Options.h"
#include "app/Session.h"

namespace Ostrel::Trivane::App {

int Main(int argc, char** argv) {
  Options options;
  std::string error, help;
  switch (ParseOptions(argc, argv, options, error, help)) {
    case ParseResult::ExitOk:
      std::cout << help;
      return 0;
    case ParseResult::ExitError:
      std::cerr << "trivane: " << error << "\n";
      return 2;
    case ParseResult::Run:
      break;
  }
  // Until the run begins, a stop signal ends the process at once: start-up has nothing unsaved to lose.
  Session session(options);
  if (!session.Start(error)) {
    std::cerr << "trivane: " << OneLine(error) << "\n";
    return 1;
  }
  return session.Run();
}

}  // namespace Ostrel::Trivane::App
