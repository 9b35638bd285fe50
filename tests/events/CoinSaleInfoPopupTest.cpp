// The coin-sale popup (50) in a headless lobby: its countdown against our game server; against
// the game-server double, queued after a "get_coin_sale" reply with a running sale, its picture
// fetched once a run, and its two ways to close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/Json.h"
#include "engine/image/ImageCodec.h"
#include "events/CoinSaleInfoPopup.h"
#include "server/NetworkManager.h"
#include "support/GameServerDouble.h"
#include "support/SceneRun.h"
#include "support/TestPictures.h"

namespace {

using D = POPUP_DEFINE;
using G = GameGlobalData;
using testing_support::Reply;

// The double's sale, whose picture requests it counts, and a picture that fails.
class CoinSaleInfoPopupTest : public testing_support::SceneRunTest {
protected:
    int PictureRequests() {
        int count = 0;
        for (const auto& request : server.loopback().Requests())
            if (request.path == "/art/sale.png") ++count;
        return count;
    }
    bool EnterWithSale(int seconds) {
        server.loopback().On("GET", "/art/sale.png", Reply::Bytes(testing_support::SolidPng(16, 8), "image/png"));
        server.SetCoinSale({{"coinSaleList", engine::Json::array()},
                            {"coinSaleInfo",
                             {{"cont_imgsrc", server.loopback().Url("/art/sale.png")},
                              {"content_value", "50"},
                              {"remain_time", seconds}}}});
        if (!EnterLobbyAs(33)) return false;
        if (!PumpUntil([] { return D::IsEmpty() && !D::IsDisplayed(); }, 30.0)) return false;
        NetworkManager::Instance()->CheckSaleData();
        // The popup opens once its picture has come.
        if (!PumpUntil([] { return D::POPUP_STATE() == D::POPUP_COINSALEINFO; }, 10.0)) return false;
        CoinSaleInfoPopup& popup = *CoinSaleInfoPopup::Instance();
        if (!PumpUntil([&popup] { return !popup.isGetImage && popup.IsOpen(); }, 30.0)) return false;
        return Shown(D::POPUP_COINSALEINFO);
    }
};

class CoinSaleCountdownTest : public testing_support::GameServerRunTest {};

TEST_F(CoinSaleCountdownTest, TheCountdownWritesHoursBelowAHundredAndDaysAbove) {
    ASSERT_TRUE(EnterLobbyAs(5));
    CoinSaleInfoPopup& popup = *CoinSaleInfoPopup::Instance();
    const struct {
        int seconds;
        const char* text;
    } cases[] = {{359'999, "99:59:59"}, {360'000, "4D 04:00:00"}, {3'661, "01:01:01"}, {0, "00:00:00"}};
    for (const auto& c : cases) {
        popup.RemainSaleTimeCal(c.seconds);
        EXPECT_EQ(popup.timeText->text, c.text) << c.seconds;
    }
}

TEST_F(CoinSaleInfoPopupTest, ASaleReplyQueuesThePopupWithItsPictureFetchedOnce) {
    ASSERT_TRUE(EnterWithSale(359'999));
    CoinSaleInfoPopup& popup = *CoinSaleInfoPopup::Instance();
    EXPECT_EQ(PictureRequests(), 1);
    EXPECT_FALSE(G::receiveSaleImage.empty());
    EXPECT_EQ(popup.MainImage->sprite, G::receiveSaleImage);
    EXPECT_EQ(popup.SaleRateText->text, "50%");
    EXPECT_EQ(popup.timeText->text.substr(0, 3), "99:");

    // Closed by hand it leads to the coin shop; the back key does the same.
    for (const bool back : {false, true}) {
        SCOPED_TRACE(back ? "back key" : "close button");
        G::CoinShopLocation = 7;
        if (back)
            h.PressBack();
        else
            ASSERT_TRUE(Press("CloseButton"));
        ASSERT_TRUE(Shown(D::POPUP_COINSHOP));
        EXPECT_EQ(G::CoinShopLocation, 0);
        h.PressBack();
        ASSERT_TRUE(PumpUntil([] { return D::IsEmpty() && D::POPUP_STATE() == 0; }, 10.0));
        // The second showing of the run opens at once, without a request.
        popup.ShowPopup();
        ASSERT_TRUE(Shown(D::POPUP_COINSALEINFO));
        EXPECT_EQ(PictureRequests(), 1);
    }

    // The sale ends while it is up: it closes by itself, without the coin shop.
    NetworkManager::Instance()->coinSaleInfo()->remain_time = 0;
    ASSERT_TRUE(PumpUntil([&] { return !popup.IsOpen(); }, 5.0));
    h.RunSeconds(1.0);
    EXPECT_FALSE(D::IsContain(D::POPUP_COINSHOP));
    EXPECT_NE(D::POPUP_STATE(), D::POPUP_COINSHOP);
}

TEST_F(CoinSaleInfoPopupTest, AFailedPictureStillOpensThePopupAndIsTriedAgain) {
    server.loopback().On("GET", "/art/sale.png", Reply::Status(404));
    server.SetCoinSale({{"coinSaleList", engine::Json::array()},
                        {"coinSaleInfo",
                         {{"cont_imgsrc", server.loopback().Url("/art/sale.png")},
                          {"content_value", "30"},
                          {"remain_time", 0}}}});
    ASSERT_TRUE(EnterLobbyAs(33));
    ASSERT_TRUE(PumpUntil([] { return D::IsEmpty() && !D::IsDisplayed(); }, 30.0));
    // A sale already over when it opens: it opens, then closes without the coin shop.
    NetworkManager::Instance()->CheckSaleData();
    ASSERT_TRUE(PumpUntil([] { return D::POPUP_STATE() == D::POPUP_COINSALEINFO; }, 10.0));
    CoinSaleInfoPopup& popup = *CoinSaleInfoPopup::Instance();
    ASSERT_TRUE(PumpUntil([&] { return popup.IsOpen(); }, 10.0));
    ASSERT_TRUE(PumpUntil([&] { return !popup.IsOpen(); }, 5.0));
    EXPECT_TRUE(G::receiveSaleImage.empty());
    EXPECT_EQ(PictureRequests(), 1);
    EXPECT_FALSE(D::IsContain(D::POPUP_COINSHOP));
    popup.ShowPopup();
    ASSERT_TRUE(PumpUntil([&] { return PictureRequests() == 2; }, 10.0));
}

} // namespace
