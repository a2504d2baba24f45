// The single-instance claim under a race: processes that claim the same
// name at the same moment, as two shows and a dialog started together do.
// Exactly one of them may run in every trial: never two, never none.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "saver/SingleInstance.h"

namespace qv::test {
namespace {

constexpr int kTrials = 1000;
constexpr int kContenders = 3;

// One trial: the contenders wait at a gate, claim together, report, and
// keep what they claimed until every report is in. The number that got it.
int ClaimsInOneTrial(const std::string& name) {
  int gate[2], reports[2], end[2];
  if (pipe(gate) != 0 || pipe(reports) != 0 || pipe(end) != 0) return -1;
  pid_t children[kContenders];
  for (pid_t& child : children) {
    child = fork();
    if (child == 0) {
      close(gate[1]);
      close(reports[0]);
      close(end[1]);
      char c;
      while (read(gate[0], &c, 1) > 0) {
      }
      const char claimed = ClaimSingleInstance(name) ? 'y' : 'n';
      if (write(reports[1], &claimed, 1) != 1) _exit(2);
      while (read(end[0], &c, 1) > 0) {
      }
      _exit(0);
    }
  }
  close(gate[0]);
  close(reports[1]);
  close(end[0]);
  close(gate[1]);  // opens the gate for all at once
  int claims = 0;
  for (int i = 0; i < kContenders; ++i) {
    char c = 0;
    if (read(reports[0], &c, 1) != 1) claims = -100;
    claims += c == 'y';
  }
  close(reports[0]);
  close(end[1]);
  for (pid_t child : children) waitpid(child, nullptr, 0);
  return claims;
}

TEST(InstanceClaim, ExactlyOneOfThreeStartedTogetherRuns) {
  const std::string name = "qv test instance claim " + std::to_string(getpid());
  int none = 0, several = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    const int claims = ClaimsInOneTrial(name);
    ASSERT_GE(claims, 0) << "trial " << trial << " could not be run";
    none += claims == 0;
    several += claims > 1;
  }
  EXPECT_EQ(none, 0) << "trials in which no instance ran, of " << kTrials;
  EXPECT_EQ(several, 0) << "trials in which several instances ran, of " << kTrials;
}

}  // namespace
}  // namespace qv::test
