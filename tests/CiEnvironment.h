// Whether the tests run in CI (.ci/run sets TRIVANE_CI=1). There every test must really run: a test that
// cannot get what it needs (a GL context, a virtual display) fails; elsewhere it is skipped with its reason.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace TrivaneTesting {

inline bool RunningInCi() {
  const char* v = std::getenv("TRIVANE_CI");
  return v && *v && std::string_view(v) != "0";
}

}  // namespace TrivaneTesting

// Ends the current test for want of `reason`: a failure in CI, a visible skip elsewhere.
#define TRIVANE_NEEDS(reasonExpr)                                                     \
  do {                                                                                \
    const std::string trivaneWhy = (reasonExpr);                                      \
    if (::TrivaneTesting::RunningInCi()) FAIL() << trivaneWhy << " (required in CI)"; \
    GTEST_SKIP() << trivaneWhy << " (TRIVANE_CI=1 makes this a failure)";             \
  } while (0)
