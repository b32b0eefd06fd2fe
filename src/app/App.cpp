#include "app/App.h"

namespace Ostrel::Trivane::App {
int Main(int, char**) { return 0; }
}
