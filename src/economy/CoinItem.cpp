/*
 * Builds and fills one coin-pack row of the shop from a server record. SetItem checks the pack's
 * id first, then puts the coin count, the store product and the id on the row. RecordCoins and
 * RecordPrice do not read the filled row: they look the pack up again in the network manager's
 * list at each call and give nothing when it is not there.
 */
#include "economy/CoinItem.h"

#include <algorithm>

#include "core/popup/PopupLayout.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "engine/Templates.h"
#include "server/NetworkManager.h"

namespace {

// Gives a pointer into the network manager's own list, so use it at once and do not keep it. It is
// null when there is no manager, no list or no such pack; of duplicate ids the first wins.
const CoinList_Json* FindCoinPack(int cid) {
    const NetworkManager* network = NetworkManager::Instance();
    const std::vector<CoinList_Json>* list = network ? network->coinList() : nullptr;
    if (!list) return nullptr;
    const auto it = std::find_if(list->begin(), list->end(), [cid](const CoinList_Json& c) { return c.cid == cid; });
    return it != list->end() ? &*it : nullptr;
}

} // namespace

std::optional<int> CoinItem::RecordCoins(int id) const {
    const CoinList_Json* record = FindCoinPack(id);
    return record ? std::optional<int>(record->coin) : std::nullopt;
}

std::optional<int> CoinItem::RecordPrice(int id) const {
    const CoinList_Json* record = FindCoinPack(id);
    return record ? std::optional<int>(record->price) : std::nullopt;
}

bool CoinItem::SetItem(const CoinList_Json& record, int positionList) {
    // Refused before a field changes, so a rejected record leaves the row as it was.
    if (!IsShopId(record.cid)) {
        engine::Debug::LogWarning("[Shop] coin pack " + std::to_string(record.cid) +
                                  " is not one of the coin shop's packs; its row is left out");
        return false;
    }
    listIndex = positionList;
    if (CoinCountText) CoinCountText->text = std::to_string(record.coin);
    // The id check above keeps this index within the six products: pack 3 takes entry 2,
    // dv2_coin_230.
    coinProductID = itemBundleStr[static_cast<std::size_t>(record.cid - kFirstCid)];
    ShowPriceText();
    coinID = record.cid;
    return true;
}

void CoinItem::RegisterTemplate() {
    engine::Templates::Register(std::string(kTemplateName), [](engine::GameObject& root) {
        root.transform().rectData().sizeDelta = {460.f, 96.f};
        auto* row = root.AddComponent<CoinItem>();
        root.AddComponent<engine::Image>()->sprite = "coinshop_coin_bg";
        engine::GameObject* coin = PopupLayout::Place(root, "CoinIcon", {-180.f, 0.f}, {64.f, 64.f});
        coin->AddComponent<engine::Image>()->sprite = "icon_coin";
        row->CoinCountText = PopupLayout::AddText(root, "CoinCountText", "", {-50.f, 0.f}, {180.f, 56.f}, 34);
        engine::Button* buy = PopupLayout::AddButton(root, "BuyButton", "btn_buy", {130.f, 0.f}, {180.f, 70.f},
                                                     *row, &CoinItem::BuyCoinButton);
        row->ItemPriceText = PopupLayout::AddText(*buy->gameObject(), "ItemPriceText", "", {0.f, 0.f},
                                                  {170.f, 60.f}, 28);
        row->effectStartPos = buy->gameObject();
    });
}
