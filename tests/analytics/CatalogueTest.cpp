// The catalogue's level, player, item, coin, purchase and gacha events, each sent by its
// builder on the one fixture game state and read back as the in-house uploader recorded it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CatalogueFixture.h"
#include "social/FacebookManager.h"

namespace {

using engine::Json;
using testing_support::CatalogueFixture;
using testing_support::UploadedEvent;

class CatalogueTest : public CatalogueFixture {};

TEST_F(CatalogueTest, TheServerCallCarriesItsStateAndAValueAlsoWhenZero) {
    const UploadedEvent start = SendOne([] { social().SendAppEventSerVerCall("[login]_0_ServerCall_0", 0.f); });
    EXPECT_EQ(start.name, "server_call");
    EXPECT_EQ(start.params, Json::parse(R"({"server_state":"[login]_0_ServerCall_0"})"));
    EXPECT_TRUE(start.hasValueToSum);
    EXPECT_EQ(start.valueToSum, 0);

    const UploadedEvent success = SendOne([] { social().SendAppEventSerVerCall("[login]_1_Success_0", 1.25f); });
    EXPECT_EQ(success.valueToSum, 1.25);
}

} // namespace
