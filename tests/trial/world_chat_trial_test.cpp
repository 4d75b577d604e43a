// The world chat across rebuilds and re-entries: the rows a hidden screen built on a channel
// never outlive the lines they were built on.
#include "trial_fixture.h"

namespace vorn::test {
namespace {

TEST_F(TrialTest, TheWorldChatOpensOnItsNewHistoryAfterASkinSwitchAndAReentry) {
  enter_as();
  for (int i = 1; i <= 70; ++i) dev().say("world", "Alice", QString("строка %1").arg(i));
  ASSERT_TRUE(wait([&] { return channel("world").lines.back().text == "строка 70"; }));
  switch_skin("white");
  go_home();
  ASSERT_GT(world().rows->first(), DevChannels::PAGE) << "the new screen built the newest rows";

  drop_and_reenter();
  ASSERT_EQ(lines("world"), size_t(DevChannels::PAGE)) << "the entry's history replaced them";
  EXPECT_LE(world().rows->first() + world().rows->shown(), int(lines("world")))
      << "the hidden list still counts the lines that went";

  open_world();
  expect_rows_match("world");
}

}  // namespace
}  // namespace vorn::test
