// The command line: any arguments either parse into options within their ranges or give one line of reason.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "app/Options.h"

using namespace Ostrel::Trivane::App;

// The input is the arguments after the program's name, separated by NUL bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::vector<std::string> args{"trivane"};
  std::string current;
  // The limit counts the program's name too. Once 64 strings are held the rest of the input is
  // ignored, and the push after the loop can bring the total to 65.
  for (std::size_t i = 0; i < size && args.size() < 64; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current.push_back(char(data[i]));
    }
  }
  // The last argument has no NUL after it, so it is added here even when empty: the bytes a, NUL,
  // b give "a" and "b", while empty input gives one empty argument.
  args.push_back(current);
  std::vector<char*> argv;
  // Pointers are taken only once args is complete, because a later push_back could move the
  // strings and leave them dangling.
  for (auto& a : args) argv.push_back(a.data());
  // As for main, a null pointer ends argv and is not part of the count passed on.
  argv.push_back(nullptr);

  Options o;
  std::string error, help;
  ParseResult result = ParseOptions(int(args.size()), argv.data(), o, error, help);
  if (result == ParseResult::ExitError) {
    FUZZ_CHECK(!error.empty(), "a refused command line has a reason");
    FUZZ_CHECK(error.find('\n') == std::string::npos, "the reason is one line");
    return 0;
  }
  if (result == ParseResult::ExitOk) {
    FUZZ_CHECK(!help.empty(), "--help prints the options");
    return 0;
  }
  FUZZ_CHECK(!(o.headless && o.offscreen), "headless and offscreen exclude each other");
  FUZZ_CHECK(!(o.drive && !o.script.empty()), "drive and script exclude each other");
  FUZZ_CHECK(o.frames >= -1, "frames is a count or not given");
  FUZZ_CHECK(o.levels >= 1, "at least one level");
  FUZZ_CHECK(o.dt > 0 && o.dt <= 1, "dt within (0, 1]");
  FUZZ_CHECK(o.screenWidth == 0 || (o.screenWidth >= 64 && o.screenWidth <= 8192), "screen width in range");
  FUZZ_CHECK(o.screenHeight == 0 || (o.screenHeight >= 64 && o.screenHeight <= 8192),
             "screen height in range");
  for (const SetValue& v : o.sets) {
    const PersistedKey* key = nullptr;
    for (auto& k : PersistedKeys())
      if (v.key == k.name) key = &k;
    // This must come before the checks below, which read through key; a failed check aborts, so
    // they never see null.
    FUZZ_CHECK(key != nullptr, "--set writes only known keys");
    FUZZ_CHECK(key->isInt == v.isInt, "--set keeps the key's type");
    FUZZ_CHECK(!v.isInt || (v.number >= key->lo && v.number <= key->hi),
               "--set integers within the key's range");
  }
  return 0;
}
