#include "language/lookup_chain.h"

#include <gtest/gtest.h>

#include "foundation/exception.h"

namespace {

TEST(LookupChainTest, EmptyDescriptorsGiveEmptyChains) {
  EXPECT_TRUE(qor::create_lookup_chain_from_descriptors({}, nullptr).empty());
  auto const named =
      qor::create_named_lookup_from_descriptors({{"abbrev", {}}, {"apostrophe", {}}}, nullptr);
  ASSERT_EQ(named.size(), 2u);
  EXPECT_TRUE(named.at("abbrev").empty());
}

TEST(LookupChainTest, ADescriptorWithoutLookupIsAnError) {
  qor::core::MorphDataDescriptor plain;
  plain.type = qor::core::kLookupPlain;
  std::vector<qor::core::MorphDataDescriptor> const chain{plain};
  EXPECT_THROW(qor::create_lookup_chain_from_descriptors(chain, nullptr), qor::Exception);
  EXPECT_THROW(qor::create_named_lookup_from_descriptors({{"abbrev", chain}}, nullptr),
               qor::Exception);
}

}  // namespace
