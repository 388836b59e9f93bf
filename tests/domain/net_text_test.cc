// Reading networks back in the fixtures' label names.

#include <fst/vector-fst.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "support/domfix/net_text.h"

namespace {

using ::testing::ElementsAre;

// label_paths reads back the names network() was given; loops are cut.
TEST(NetTextTest, LabelPathsInLabelNames) {
  std::string const names =
      "tk:5 cn:3 cb:3 ce:3 capend:12 short any neg negstart negcont negend att:@kind=\"city\" "
      "prop:nf sym:@match=\"shortest\" 0xb0000001";
  std::string layout;
  std::istringstream words(names);
  std::string word;
  for (int s = 0; words >> word; ++s) {
    layout += std::to_string(s) + " " + std::to_string(s + 1) + " " + word + "\n";
  }
  layout += "final 15";
  EXPECT_THAT(domfix::label_paths(*domfix::network(layout), 20), ElementsAre(names));

  auto const loop = domfix::network("0 1 tk:1\n1 1 any\nfinal 1");
  EXPECT_THAT(domfix::label_paths(*loop, 3), ElementsAre("tk:1", "tk:1 any", "tk:1 any any"));
  // Property, attribute and symbol keys whose text is not in the table.
  for (std::uint32_t const label : {0xA0000040u, 0x50000040u, 0x40u}) {
    std::ostringstream hex;
    hex << "0x" << std::hex << label;
    EXPECT_EQ(domfix::label_name(*loop, static_cast<int>(label)), hex.str());
  }
}

}  // namespace
