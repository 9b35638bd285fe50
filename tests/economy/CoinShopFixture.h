/*
 * Prepares a lobby scene in which a package-and-coin shop popup can be opened and inspected. SetUp
 * turns the server double's default shop lists into the game's own types, puts them in the
 * player's record and loads the scene after that. A test then opens the shop and reads its outcome
 * from two places: the active children of the shop's content, which the row helpers filter by
 * component or name, and the events kept by the social double.
 */
#pragma once
// The coin shop's tests: the economy popups' player and scene, the double's shop lists as the
// run's game data, and the social SDK initialised so that the purchase events are recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "economy/AdManager.h"
#include "economy/CoinItem.h"
#include "economy/PackageCoinShop.h"
#include "economy/PackageItem.h"
#include "economy/PopupPlayerFixture.h"
#include "engine/Debug.h"
#include "engine/Json.h"
#include "engine/Renderers.h"
#include "engine/UIControls.h"
#include "social/FacebookManager.h"
#include "support/ScriptedSocialNetwork.h"

namespace coinshop_tests {

using D = POPUP_DEFINE;
using engine::GameObject;
using testing_support::GameServerDouble;

// The value travels through text, so a list is parsed from a JSON string by FromJson. A failed
// parse is recorded as a test failure with its error text.
template <class T>
T Read(const engine::Json& json) {
    engine::JsonResult<T> read = engine::FromJson<T>(engine::DumpJson(json));
    EXPECT_TRUE(read.ok()) << read.error();
    return read.value();
}

class CoinShopTest : public economy_tests::PopupPlayerTest {
protected:
    void SetUp() override {
        PopupPlayerTest::SetUp();
        network->retry = 0;
        UserGameDataContainer record = NewPlayer(100, 40);
        record.packageList = Read<std::vector<PackageList_Json>>(GameServerDouble::DefaultPackageList());
        record.coinList = Read<std::vector<CoinList_Json>>(GameServerDouble::DefaultCoinList());
        record.shopInfo = Read<ShopList>(GameServerDouble::DefaultShopInfo());
        UseRecord(std::move(record));
        social->Init([] {}, [](bool) {});
        LoadPopupScene(GameGlobalData::LOBBY_SCENE);
    }
    UserGameDataContainer& Data() { return *GameDataManager::GameData(); }
    PackageCoinShop* Shop() { return PackageCoinShop::Instance(); }
    // Opens the shop and lets its animation end.
    void OpenShop(std::function<void()> onClose = {}) {
        // On a timeout the assertion below leaves just this helper, not the calling test.
        Shop()->ShowPopup(std::move(onClose));
        ASSERT_TRUE(PumpUntil([this] { return !Shop()->IsTweening(); }));
    }
    void CloseShop() {
        Shop()->Close();
        ASSERT_TRUE(PumpUntil([this] { return !Shop()->IsTweening(); }));
    }

    // The rows on show, top to bottom as the content holds them.
    std::vector<GameObject*> Rows() {
        // Direct children only. Hidden rows are skipped, and a null content gives an empty list.
        std::vector<GameObject*> rows;
        if (GameObject* content = Shop()->Content.get())
            for (const auto& child : content->children())
                if (child->activeSelf()) rows.push_back(child.get());
        return rows;
    }
    std::vector<PackageItem*> PackageRows() {
        std::vector<PackageItem*> rows;
        for (GameObject* row : Rows())
            if (PackageItem* item = row->GetComponent<PackageItem>()) rows.push_back(item);
        return rows;
    }
    std::vector<CoinItem*> CoinRows() {
        std::vector<CoinItem*> rows;
        for (GameObject* row : Rows())
            if (CoinItem* item = row->GetComponent<CoinItem>()) rows.push_back(item);
        return rows;
    }
    // Null means that no active row has the template's name, so a hidden button counts as absent.
    GameObject* MoreButton() {
        for (GameObject* row : Rows())
            if (row->name() == PackageCoinShop::kMoreButtonTemplate) return row;
        return nullptr;
    }

    // The pointers refer to entries of social->events; use them before that list changes.
    std::vector<const testing_support::ScriptedSocialNetwork::LoggedEvent*> Events(std::string_view name) const {
        std::vector<const testing_support::ScriptedSocialNetwork::LoggedEvent*> found;
        for (const auto& event : social->events)
            if (event.name == name) found.push_back(&event);
        return found;
    }
    // Steps come in recorded order; an event without the parameter is left out.
    std::vector<std::string> FunnelSteps() const {
        std::vector<std::string> steps;
        for (const auto* event : Events("PURCHASE_FUNNEL_CONVERSION_RATE"))
            if (const platform::EventValue* step = event->parameters.Find("PURCHASE_STEP_REACHED"))
                steps.push_back(platform::EventValueText(*step));
        return steps;
    }

    // A member, so it exists before SetUp calls Init on it.
    testing_support::ScopedSocialNetwork social;
};

} // namespace coinshop_tests
