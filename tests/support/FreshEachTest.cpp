// Compiled into every test program that links the support library: each test, with a fixture or
// without one, starts and ends with every singleton reset, so no test sees what another left.
#include <gtest/gtest.h>

#include "support/CaromTest.h"
#include "support/Reset.h"

namespace {

class FreshEachTest : public ::testing::EmptyTestEventListener {
  // Before the fixture is made and after it is gone: its members never see a reset.
  void OnTestStart(const ::testing::TestInfo&) override { caromtest::resetSingletons(); }
  void OnTestEnd(const ::testing::TestInfo&) override { caromtest::resetSingletons(); }
};

const bool kInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshEachTest());
  caromtest::noteResetAroundEachTest();
  return true;
}();

}  // namespace
