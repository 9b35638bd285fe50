/*
 * Fills one package row of the coin shop from a record and supplies what ShopRow asks for when the
 * row is bought. RegisterTemplate builds the widgets and stores references to them in the row;
 * SetItem then writes texts, pictures and slots through those references, passing over null ones.
 * SetItem also sets coinID and coinProductID, which the purchase steps in ShopRow depend on.
 * RecordCoins and RecordPrice do not reuse that record but look the id up again in
 * NetworkManager's package list.
 */
#include "economy/PackageItem.h"

#include <algorithm>

#include "core/locale/LocaleManager.h"
#include "core/popup/PopupLayout.h"
#include "core/ui/ImageManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "engine/Templates.h"
#include "server/NetworkManager.h"

namespace {

// The pointer leads into NetworkManager's own list, so use it at once and do not store it: a
// change to the list could leave it dangling. Null when there is no list or no such pid.
const PackageList_Json* FindPackage(int pid) {
    const NetworkManager* network = NetworkManager::Instance();
    const std::vector<PackageList_Json>* list = network ? network->packageList() : nullptr;
    if (!list) return nullptr;
    const auto it = std::find_if(list->begin(), list->end(), [pid](const PackageList_Json& p) { return p.pid == pid; });
    return it != list->end() ? &*it : nullptr;
}

// An index of -1 from ContentIconIndex ends here as an empty sprite name and never reaches
// SpriteAt.
std::string Sprite(const ImageManager::SpriteTable& table, std::string_view name, int index) {
    ImageManager* images = ImageManager::Instance();
    return images && index >= 0 ? images->SpriteAt(table, name, index) : std::string();
}

void SetActive(engine::GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

} // namespace

std::string_view PackageItem::TitleKey(int pid) {
    switch (pid) {
    case 12: return "Popup_Title_Toy_Bundle";
    case 13: return "Popup_Title_Super_Bundle";
    case 14: return "Popup_Title_Mega_Bundle";
    case 15: return "Popup_Title_Giant_Bundle";
    case 16: return "Popup_Title_Legendary_Bundle";
    default: return "";
    }
}

// Ids 1 to 9 map to 0 to 8. The others follow no formula: 10 and 11 share icon 10, 13 gives 12 and
// 15 gives 11, while 0, 12 or 14 give -1.
int PackageItem::ContentIconIndex(int contentId) {
    if (contentId >= 1 && contentId <= 9) return contentId - 1;
    switch (contentId) {
    case 10:
    case 11: return 10;
    case 13: return 12;
    case 15: return 11;
    default: return -1;
    }
}

// For id 10 in slot 1 the count is in seconds and the division drops the remainder: 7200 gives 2hr
// and 5400 gives 1hr. In another slot the same id shows as a plain count.
std::string PackageItem::SlotText(int slot, int id, int count) {
    if (slot == 1 && id == 10) return std::to_string(count / 3600) + "hr";
    return "x" + std::to_string(count);
}

// No value, rather than 0, marks an id that is not in the list; ShopRow then keeps no purchase
// record and shows no coin effect.
std::optional<int> PackageItem::RecordCoins(int id) const {
    const PackageList_Json* record = FindPackage(id);
    return record ? std::optional<int>(record->coin) : std::nullopt;
}

std::optional<int> PackageItem::RecordPrice(int id) const {
    const PackageList_Json* record = FindPackage(id);
    return record ? std::optional<int>(record->price) : std::nullopt;
}

// Relies on the bundle types following TOY_BUNDLE in eProductType in pid order: pid 14 gives
// TOY_BUNDLE + 2. Keep both in step when adding a package.
std::optional<GameGlobalData::eProductType> PackageItem::ProductType() const {
    if (!IsShopId(coinID)) return std::nullopt;
    return static_cast<GameGlobalData::eProductType>(
        static_cast<int>(GameGlobalData::eProductType::TOY_BUNDLE) + coinID - kFirstPid);
}

bool PackageItem::SetItem(const PackageList_Json& record, int tagIdx, int positionList) {
    // Refused before any field is written, so the row keeps its former state, and the index into
    // bundleIdStr below stays within its five entries.
    if (!IsShopId(record.pid)) {
        engine::Debug::LogWarning("[Shop] package " + std::to_string(record.pid) +
                                  " is not one of the coin shop's bundles; its row is left out");
        return false;
    }
    listIndex = positionList;
    if (LocaleManager* locale = LocaleManager::Instance(); locale && ItemNameText)
        locale->SetString(ItemNameText.get(), TitleKey(record.pid));
    if (CoinCountText) CoinCountText->text = std::to_string(record.coin);
    // Packages 12 to 16 become 0 to 4, the index for both the store product and the picture.
    const int index = record.pid - kFirstPid;
    coinProductID = bundleIdStr[static_cast<std::size_t>(index)];
    coinID = record.pid;
    if (ImageManager* images = ImageManager::Instance(); images && PackageImage)
        PackageImage->sprite = Sprite(images->CoinPackageImage, "CoinPackageImage", index);
    // Must follow the assignment of coinProductID, which ShowPriceText reads.
    ShowPriceText();

    SetActive(TagObject.get(), tagIdx != 0);
    if (tagIdx != 0 && TagObject)
        if (ImageManager* images = ImageManager::Instance())
            if (engine::Image* tag = TagObject->GetComponent<engine::Image>())
                tag->sprite = Sprite(images->CoinTagImage, "CoinTagImage", tagIdx == 1 ? 0 : 1);

    // The record holds its slots as separate fields; copied into arrays in slot order, one loop
    // can handle all eight.
    const int ids[kSlotCount] = {record.bundle_1_id, record.bundle_2_id, record.bundle_3_id, record.bundle_4_id,
                                 record.bundle_5_id, record.bundle_6_id, record.bundle_7_id, record.bundle_8_id};
    const int counts[kSlotCount] = {record.bundle_1_cnt, record.bundle_2_cnt, record.bundle_3_cnt,
                                    record.bundle_4_cnt, record.bundle_5_cnt, record.bundle_6_cnt,
                                    record.bundle_7_cnt, record.bundle_8_cnt};
    // Only slot 1 is checked for unlimited lives. Otherwise the time goes back to 0, so a refilled
    // row keeps nothing from its former package.
    isGetInfiniteLife = ids[0] == 10;
    infiniteLifeTime = isGetInfiniteLife ? counts[0] : 0;
    ImageManager* images = ImageManager::Instance();
    for (int k = 0; k < kSlotCount; ++k) {
        const std::size_t at = static_cast<std::size_t>(k);
        // Slot 1 always shows; the others only when filled.
        const bool shown = k == 0 || ids[k] != 0;
        SetActive(ItemObject[at].get(), shown);
        if (!shown) continue;
        if (ItemImage[at] && images)
            ItemImage[at]->sprite =
                Sprite(images->TreasureRewardIconImage, "TreasureRewardIconImage", ContentIconIndex(ids[k]));
        // SlotText counts slots from 1 while k counts from 0.
        if (ItemText[at]) ItemText[at]->text = SlotText(k + 1, ids[k], counts[k]);
    }
    return true;
}

void PackageItem::RegisterTemplate() {
    engine::Templates::Register(std::string(kTemplateName), [](engine::GameObject& root) {
        root.transform().rectData().sizeDelta = {460.f, 320.f};
        auto* row = root.AddComponent<PackageItem>();
        root.AddComponent<engine::Image>()->sprite = "coinshop_package_bg";
        engine::GameObject* picture = PopupLayout::Place(root, "PackageImage", {-150.f, 40.f}, {140.f, 140.f});
        row->PackageImage = picture->AddComponent<engine::Image>();
        row->ItemNameText = PopupLayout::AddText(root, "ItemNameText", "", {40.f, 125.f}, {360.f, 50.f}, 32);
        row->CoinCountText = PopupLayout::AddText(root, "CoinCountText", "", {-150.f, -55.f}, {160.f, 44.f}, 30);
        engine::GameObject* coin = PopupLayout::Place(root, "CoinIcon", {-215.f, -55.f}, {36.f, 36.f});
        coin->AddComponent<engine::Image>()->sprite = "icon_coin";
        engine::GameObject* tag = PopupLayout::Place(root, "TagObject", {-185.f, 130.f}, {100.f, 56.f});
        tag->AddComponent<engine::Image>();
        row->TagObject = tag;
        row->MostPopularObject = PopupLayout::Place(root, "MostPopularObject", {0.f, 0.f}, {0.f, 0.f});
        for (int k = 0; k < kSlotCount; ++k) {
            const std::size_t at = static_cast<std::size_t>(k);
            // Two lines of four slots: k = 5 is column 1 of the second line, so x = 60 and y =
            // -40.
            const float x = -20.f + 80.f * static_cast<float>(k % 4);
            const float y = 50.f - 90.f * static_cast<float>(k / 4);
            engine::GameObject* slot =
                PopupLayout::Place(root, "ItemObject" + std::to_string(k + 1), {x, y}, {76.f, 86.f});
            row->ItemObject[at] = slot;
            engine::GameObject* icon = PopupLayout::Place(*slot, "ItemImage", {0.f, 12.f}, {56.f, 56.f});
            row->ItemImage[at] = icon->AddComponent<engine::Image>();
            row->ItemText[at] = PopupLayout::AddText(*slot, "ItemText", "", {0.f, -32.f}, {76.f, 28.f}, 22);
        }
        engine::Button* buy = PopupLayout::AddButton(root, "BuyButton", "btn_buy", {120.f, -120.f}, {200.f, 64.f},
                                                     *row, &PackageItem::ClickBuyButton);
        row->ItemPriceText = PopupLayout::AddText(*buy->gameObject(), "ItemPriceText", "", {0.f, 0.f},
                                                  {190.f, 56.f}, 28);
        // ShopRow starts the flying coins from this button after a purchase.
        row->effectStartPos = buy->gameObject();
    });
}
