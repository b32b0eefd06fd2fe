// The game application: parses options, builds the engine and the scene, and runs the chosen mode.
#pragma once

namespace Ostrel::Trivane::App {
int Main(int argc, char** argv);
}
