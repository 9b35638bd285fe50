// The coin shop's rows: what a package row and a coin row show for their records, the
// purchase snapshot their buy buttons take, and the coins a completed purchase flies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameUtils.h"
#include "core/ui/ImageManager.h"
#include "economy/CoinShopFixture.h"
#include "engine/Templates.h"

namespace {

using namespace coinshop_tests;

// Builds real shop rows from their templates and feeds them records out of the fixture's game
// data. SetItem copies a record into the row's texts, sprites and ids, and returns false for a
// record the row does not take. SetPurchaseCoinInfo works from an id instead: it looks the record
// up in the game data and replaces the shared snapshot in GameGlobalData. The static table
// functions are checked directly, without a row.
class ShopRowTest : public CoinShopTest {
protected:
    template <class Row>
    Row* MakeRow() {
        // A template stays registered between calls, so a second row of the same kind must not
        // register it again.
        if (!engine::Templates::Has(Row::kTemplateName)) Row::RegisterTemplate();
        GameObject* row = engine::Templates::Instantiate(Row::kTemplateName);
        // A failed instantiation comes back as null, so a test can stop on it before touching the
        // row.
        return row ? row->template GetComponent<Row>() : nullptr;
    }
    // The reference points into the live package list, so it holds only while that list is
    // unchanged. Copy the record before editing it. An id that is not in the list throws, which
    // fails the test at once.
    const PackageList_Json& Package(int pid) {
        for (const PackageList_Json& p : Data().packageList)
            if (p.pid == pid) return p;
        throw std::runtime_error("no package");
    }
    const CoinList_Json& CoinPack(int cid) {
        for (const CoinList_Json& c : Data().coinList)
            if (c.cid == cid) return c;
        throw std::runtime_error("no coin pack");
    }
};

TEST_F(ShopRowTest, APackageRowShowsItsRecord) {
    ImageManager* images = ImageManager::Instance();
    // Each name carries its index, so a wrong table lookup shows up in the failure text.
    images->CoinPackageImage = {"pkg0", "pkg1", "pkg2", "pkg3", "pkg4"};
    images->CoinTagImage = {"tag0", "tag1"};
    images->TreasureRewardIconImage.clear();
    for (int i = 0; i < 17; ++i) images->TreasureRewardIconImage.push_back("icon" + std::to_string(i));

    PackageItem* row = MakeRow<PackageItem>();
    ASSERT_NE(row, nullptr);
    // A copy, so that clearing the second slot does not alter the shared package list.
    PackageList_Json record = Package(14);   // 6 hours, then 2, 3, 6, 7, 8
    record.bundle_2_id = 0;                  // a gap: slot 2 hidden, the slots after it shown
    // The second argument selects the tag and the third is the list position. Tag 1 gives tag0,
    // and position 3 ends up in listIndex.
    ASSERT_TRUE(row->SetItem(record, 1, 3));
    EXPECT_EQ(row->listIndex, 3);
    EXPECT_EQ(row->coinID, 14);
    EXPECT_EQ(row->coinProductID, "dv2_mega_bundle_pack");
    EXPECT_EQ(row->CoinCountText->text, "1800");
    EXPECT_EQ(row->PackageImage->sprite, "pkg2");
    EXPECT_TRUE(row->TagObject->activeSelf());
    EXPECT_EQ(row->TagObject->GetComponent<engine::Image>()->sprite, "tag0");
    EXPECT_TRUE(row->isGetInfiniteLife);
    EXPECT_EQ(row->infiniteLifeTime, 21600);

    // One entry for each of the eight slot objects. The first shows 21600 / 3600 = 6 hours, the
    // second is hidden by its cleared id, and the last two have no content in this package.
    const std::vector<std::pair<bool, std::string>> slots = {
        {true, "6hr"}, {false, ""}, {true, "x2"}, {true, "x3"}, {true, "x3"}, {true, "x3"}, {false, ""}, {false, ""}};
    // Contents 3, 6, 7 and 8 use the icon one below their id, hence icon2, icon5, icon6 and icon7.
    const std::vector<std::string> icons = {"icon10", "", "icon2", "icon5", "icon6", "icon7"};
    for (std::size_t k = 0; k < slots.size(); ++k) {
        SCOPED_TRACE("slot " + std::to_string(k + 1));
        EXPECT_EQ(row->ItemObject[k]->activeSelf(), slots[k].first);
        // A hidden slot's text and sprite are not compared, as the player can't see them.
        if (!slots[k].first) continue;
        EXPECT_EQ(row->ItemText[k]->text, slots[k].second);
        if (k < icons.size()) {
            EXPECT_EQ(row->ItemImage[k]->sprite, icons[k]);
        }
    }

    // Tags: 0 none, 1 the first sprite, anything else the second.
    ASSERT_TRUE(row->SetItem(Package(16), 0, 1));
    EXPECT_FALSE(row->TagObject->activeSelf());
    EXPECT_EQ(row->ItemText[0]->text, "24hr") << "86 400 s of unlimited lives";
    ASSERT_TRUE(row->SetItem(Package(16), 7, 1));
    EXPECT_EQ(row->TagObject->GetComponent<engine::Image>()->sprite, "tag1");
    EXPECT_EQ(row->coinProductID, "dv2_legendary_bundle_pack");

    // Slot 1 without unlimited lives counts like the others and is still shown.
    record = Package(12);
    // Content 6 in the first slot is shown as a count, so a zero count reads "x0" and does not
    // hide the slot.
    record.bundle_1_id = 6;
    record.bundle_1_cnt = 0;
    ASSERT_TRUE(row->SetItem(record, 0, 1));
    EXPECT_FALSE(row->isGetInfiniteLife);
    EXPECT_TRUE(row->ItemObject[0]->activeSelf());
    EXPECT_EQ(row->ItemText[0]->text, "x0");
    EXPECT_EQ(row->ItemImage[0]->sprite, "icon5");

    // Another shop's package is refused, the row left as it was.
    EXPECT_FALSE(row->SetItem(Package(1), 0, 9));
    // Still the 1 from the last accepted record, not the 9 passed with the refused one.
    EXPECT_EQ(row->listIndex, 1);
}

TEST_F(ShopRowTest, TablesOfTitlesIconsAndSlotTexts) {
    EXPECT_EQ(PackageItem::TitleKey(12), "Popup_Title_Toy_Bundle");
    EXPECT_EQ(PackageItem::TitleKey(16), "Popup_Title_Legendary_Bundle");
    EXPECT_EQ(PackageItem::TitleKey(1), "");
    // Pairs of content id and icon index, where -1 means no icon. The index is not simply the id
    // less one: 10 and 11 share index 10, and 15 takes index 11.
    const std::vector<std::pair<int, int>> icons = {{1, 0}, {9, 8}, {10, 10}, {11, 10}, {12, -1},
                                                    {13, 12}, {14, -1}, {15, 11}, {0, -1}, {99, -1}};
    for (const auto& [content, index] : icons) EXPECT_EQ(PackageItem::ContentIconIndex(content), index) << content;
    // The arguments are slot, content id and count. Seconds become hours by whole division: 7200 /
    // 3600 = 2, and 5399 / 3600 = 1.
    EXPECT_EQ(PackageItem::SlotText(1, 10, 7200), "2hr");
    EXPECT_EQ(PackageItem::SlotText(1, 10, 5399), "1hr") << "whole hours, the rest dropped";
    EXPECT_EQ(PackageItem::SlotText(2, 10, 7200), "x7200") << "only slot 1 counts hours";
}

TEST_F(ShopRowTest, ACoinRowShowsItsRecord) {
    CoinItem* row = MakeRow<CoinItem>();
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->SetItem(CoinPack(4), 3));
    EXPECT_EQ(row->CoinCountText->text, "500");
    EXPECT_EQ(row->coinProductID, "dv2_coin_500");
    EXPECT_EQ(row->coinID, 4);
    EXPECT_EQ(row->listIndex, 3);
    // A valid record under an id outside the coin rows shows that the refusal depends on cid. The
    // row keeps the 4 it had.
    CoinList_Json other = CoinPack(1);
    other.cid = 7;
    EXPECT_FALSE(row->SetItem(other, 1));
    EXPECT_EQ(row->coinID, 4);
}

TEST_F(ShopRowTest, TheSnapshotCarriesTheRecordsCoinsAndDollarPrice) {
    struct Case {
        int cents;
        const char* dollars;
    };
    // Whole dollars lose their cents (1000 gives "10"), and amounts below a dollar have no leading
    // zero (99 gives ".99").
    for (const Case c : {Case{499, "4.99"}, Case{1000, "10"}, Case{99, ".99"}, Case{2999, "29.99"}, Case{0, "0"}}) {
        EXPECT_EQ(GameUtils::PriceInDollarText(c.cents), c.dollars) << c.cents;
    }

    Data().userInfo.coin = 321;
    PackageItem* package = MakeRow<PackageItem>();
    ASSERT_TRUE(package->SetItem(Package(13), 0, 4));
    // Starts from another type, so the SUPER_BUNDLE expected below can only come from the call.
    GameGlobalData::productType = GameGlobalData::eProductType::ETC;
    package->SetPurchaseCoinInfo(13, false);
    ASSERT_TRUE(GameGlobalData::coinPurchaseInfo);
    // Used only until the next SetPurchaseCoinInfo, which replaces the snapshot. The later checks
    // go through GameGlobalData again.
    const CoinPurchaseEventInfo& snapshot = *GameGlobalData::coinPurchaseInfo;
    EXPECT_EQ(snapshot.purchaseCoin, 800);
    EXPECT_EQ(snapshot.pruchasePriceInDollar, "9.99");
    EXPECT_EQ(snapshot.itemPositionInList, 13) << "the row's id stands for its position";
    EXPECT_EQ(snapshot.purchaseStep, "User click");
    EXPECT_FALSE(snapshot.isOnSale);
    EXPECT_EQ(snapshot.currentCoin, 321);
    EXPECT_EQ(GameGlobalData::productType, GameGlobalData::eProductType::SUPER_BUNDLE);
    EXPECT_EQ(GameGlobalData::productSpecific, "dv2_super_bundle_pack");

    CoinItem* coins = MakeRow<CoinItem>();
    ASSERT_TRUE(coins->SetItem(CoinPack(6), 11));
    coins->SetPurchaseCoinInfo(6, false);
    EXPECT_EQ(GameGlobalData::coinPurchaseInfo->purchaseCoin, 2200);
    EXPECT_EQ(GameGlobalData::productType, GameGlobalData::eProductType::COIN_PACK);

    // No record for the id: the old snapshot is dropped and none is made.
    std::erase_if(Data().coinList, [](const CoinList_Json& c) { return c.cid == 6; });
    // The row still holds the data of pack 6, but the lookup goes to the list at the time of the
    // call and finds nothing.
    coins->SetPurchaseCoinInfo(6, false);
    EXPECT_FALSE(GameGlobalData::coinPurchaseInfo);
}

TEST_F(ShopRowTest, CoinSpritesOfACompletedPurchase) {
    // Below 500 coins there is one sprite per ten coins, with at least one: 0 gives 1 and 499
    // gives 49. From 500 on it is one per fifteen: 500 / 15 = 33 and 2200 / 15 = 146, so the count
    // drops at the boundary.
    const std::vector<std::pair<int, int>> cases = {{0, 1}, {10, 1},   {11, 1},  {60, 6},
                                                    {499, 49}, {500, 33}, {2200, 146}};
    for (const auto& [coin, sprites] : cases) EXPECT_EQ(ShopRow::EarnCoinSpriteCount(coin), sprites) << coin;
}

} // namespace
