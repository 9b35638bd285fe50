#pragma once
// Popup 3, the coin shop of both scenes: bundle packages and coin packs sold through the
// store. The tier view shows the server's first two packages and first three coin packs and
// a More button; the full view all five packages (Legendary on top) and all six coin packs.
// Each row owns its purchase. Closing may hand over to the free-coin offer (popup 63).
//
// The views skip, with a warning, a row whose record the game data lacks or whose package id
// is not one of this shop's (12..16): its place stays empty.
#include <array>
#include <functional>
#include <vector>

#include "core/records/ShopRecords.h"
#include "core/popup/PopupBase.h"
#include "platform/EventParameters.h"

namespace engine {
class GameObject;
}

class PackageCoinShop final : public PopupBase<PackageCoinShop> {
public:
    static constexpr std::string_view kMoreButtonTemplate = "CoinShopMoreButton";
    static constexpr std::string_view kEffectPool = "PoolManager_Goods";

    engine::Ref<engine::GameObject> Content; // the scroll content holding the rows
    // Analytics parameters of the next open and close events, from whoever opens the shop.
    platform::EventParameters appEventPayload;
    bool isShowAll = false;               // the next opening goes straight to the full view
    bool isAbleClickMorebutton = false;   // the full view came from the More button this visit
    std::function<void()> OnCloseHandler; // run after closing, or handed to popup 63
    // Heights of the package effects.
    std::array<float, 5> fxY = {113.1f, 120.0f, 107.6f, 107.6f, 105.3f};

    static void BuildTemplate(engine::GameObject& root);

    void ShowPopup(std::function<void()> onClose = {});
    void Close();
    // Keeps the parameters for the next open and close events; empty ones change nothing.
    void setAppEventPayload(const platform::EventParameters& payload);
    bool IsTweening() const { return isTween; }
    // The free-coin offer may follow: ads not blocked, never paid, coin ads left, old and far
    // enough in the game, a video loaded.
    bool IsADAvailable() const { return IsFreeCoinAdAllowed(true); }
    // The same rule for every coin shop; the legacy shop's level twin offers the panel before a
    // video has loaded.
    static bool IsFreeCoinAdAllowed(bool needsLoadedVideo);

    void InitPopup();
    void ShowTierPackageItem();
    void ShowAllPackageItem();

private:
    void TweenComp();
    void TweenCompClose();
    void ClearContent();
    // The package effect n at (126.52, y) under the row.
    void AddPackageEffect(engine::GameObject& row, int n, float y);
    engine::GameObject* AddRow(std::string_view templateName, engine::Vector2 position);
    engine::GameObject* AddPackageRow(const PackageList_Json& record, engine::Vector2 position, int effectN,
                                      float effectY, int tagIdx, int listPosition);
    engine::GameObject* AddCoinRow(const CoinList_Json& record, engine::Vector2 position, int listPosition);

    std::vector<engine::Ref<engine::GameObject>> effects_; // the package effects, back to their pool
};
