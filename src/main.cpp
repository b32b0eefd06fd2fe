// Entry point of the game binary: everything lives in the app layer so tests can reach it.
#include "app/App.h"

int main(int argc, char** argv) { return Ostrel::Trivane::App::Main(argc, argv); }
