/*
 * Builds the three package slots of the event sale in code and gives the sale's views their
 * setters. Each builder stretches its root, adds the package's view component and stores the
 * created labels, icons and buy button in it; the setters later write through those references. A
 * setter whose target is missing does nothing, so callers need no checks of their own. The package
 * templates must be registered before a slot can be made from them.
 */
#include "events/UIEventSaleViews.h"

#include <utility>

#include "core/popup/PopupLayout.h"
#include "core/ui/AssetManager.h"
#include "engine/GameObject.h"
#include "engine/StringFormat.h"
#include "engine/Templates.h"

namespace {

void SetText(const engine::Ref<engine::Text>& field, std::string text) {
    if (engine::Text* label = field.get()) label->text = std::move(text);
}

// Bounds-checked access to the popup's fixed arrays. Null means either an index outside 0..N-1 or
// an object that is gone, so callers test the result once for both.
template <std::size_t N>
engine::GameObject* At(const std::array<engine::Ref<engine::GameObject>, N>& list, int index) {
    if (index < 0 || index >= static_cast<int>(N)) return nullptr;
    return list[static_cast<std::size_t>(index)].get();
}

// A slot is a row of the popup's body: the goods on the left, the buy button on the right.
constexpr float kBuyX = 200.f;
// With its centre at 200 the button's left edge lies at 100, and kGoodsRight comes out at 80. A
// new width therefore also moves the goods lines and the bundle's item columns.
constexpr float kBuyWidth = 200.f;
// Where the goods' lines end: clear of the buy button's left edge.
constexpr float kGoodsRight = kBuyX - kBuyWidth / 2.f - 20.f;

// The click handler is empty here. Each builder stores the returned button in its view's btnBuy,
// through which the real action can be attached.
engine::Button* BuyButton(engine::GameObject& root) {
    return PopupLayout::AddButton(root, "BuyButton", "btn_buy", {kBuyX, -60.f}, {kBuyWidth, 80.f}, [] {});
}

// One line of goods, its icon then its amount, ending at kGoodsRight; returns the amount's label
// (and the icon through `icon` when asked).
engine::Text* GoodsLine(engine::GameObject& root, const std::string& iconName, std::string sprite,
                        const std::string& textName, float y, float iconSize, float textWidth, int fontSize,
                        engine::Image** icon = nullptr) {
    // Works from the right edge leftwards: label, a gap of 10, then the icon. The medal line, with
    // an icon of 70 and a label of 120, puts the label's centre at 80 - 60 = 20 and the icon's at
    // 20 - 60 - 10 - 35 = -85, so the icon spans -120..-50 and the label -40..80.
    const float textX = kGoodsRight - textWidth / 2.f;
    const float iconX = textX - textWidth / 2.f - 10.f - iconSize / 2.f;
    engine::Image* image = PopupLayout::AddImage(root, iconName, std::move(sprite), {iconX, y}, {iconSize, iconSize});
    if (icon) *icon = image;
    return PopupLayout::AddText(root, textName, "", {textX, y}, {textWidth, iconSize * 0.7f}, fontSize);
}

// Shared by the coin and bundle slots. It wires both the tag object and its rate label, since
// SetActiveSaleTag and SetSaleRate work on them separately; the label is a child of the tag and
// hides with it.
void SaleTag(engine::GameObject& root, UIEventSalePackageBase& view) {
    engine::GameObject* tag = PopupLayout::Place(root, "SaleTag", {250.f, 90.f}, {110.f, 56.f});
    tag->AddComponent<engine::Image>()->sprite = "event_sale_tag";
    view.goSaleTag = tag;
    view.txtSaleRate = PopupLayout::AddText(*tag, "txtSaleRate", "", {0.f, 0.f}, {96.f, 44.f}, 22);
}

void BuildFree(engine::GameObject& root) {
    PopupLayout::Stretch(root);
    root.AddComponent<engine::Image>()->sprite = "event_sale_slot_free";
    auto* view = root.AddComponent<UIEventSaleFreePackage>();
    PopupLayout::AddLocaleText(root, "Title", "Popup_EventSale_Free", {-200.f, 80.f}, {200.f, 50.f}, 32);
    engine::Image* goodsIcon = nullptr;
    view->txtMedalCount =
        GoodsLine(root, "MedalIcon", "fx_goods_medal", "txtMedalCount", 30.f, 70.f, 120.f, 34, &goodsIcon);
    // Only the medal line's icon is kept, because SetItemIcon can replace it; the heart of the
    // life line stays as built.
    view->imgItemIcon = goodsIcon;
    view->txtUnlimitLifeHour =
        GoodsLine(root, "LifeIcon", "fx_goods_heart", "txtUnlimitLifeHour", -55.f, 70.f, 120.f, 34);
    engine::Button* buy = BuyButton(root);
    PopupLayout::AddLocaleText(*buy->gameObject(), "Label", "Popup_EventSale_Get", {0.f, 0.f}, {180.f, 70.f}, 32);
    view->btnBuy = buy;
}

void BuildCoin(engine::GameObject& root) {
    PopupLayout::Stretch(root);
    root.AddComponent<engine::Image>()->sprite = "event_sale_slot_coin";
    auto* view = root.AddComponent<UIEventSaleCoinPackage>();
    PopupLayout::AddImage(root, "CoinIcon", "fx_goods_coin", {-220.f, 10.f}, {120.f, 110.f});
    view->txtCoinCount = PopupLayout::AddText(root, "txtCoinCount", "", {-40.f, 50.f}, {200.f, 50.f}, 38);
    view->txtUnlimitLifeHour =
        GoodsLine(root, "LifeIcon", "fx_goods_heart", "txtUnlimitLifeHour", -35.f, 60.f, 130.f, 30);
    view->txtOriginalPrice = PopupLayout::AddText(root, "txtOriginalPrice", "", {200.f, 20.f}, {200.f, 36.f}, 24);
    // The strike goes with the price it crosses out.
    PopupLayout::Place(*view->txtOriginalPrice->gameObject(), "Strike", {0.f, 0.f}, {140.f, 4.f})
        ->AddComponent<engine::Image>()
        ->sprite = "line_strike";
    engine::Button* buy = BuyButton(root);
    // A currency code and a price: small enough to stay inside the button's rounded ends.
    view->txtSalePrice = PopupLayout::AddText(*buy->gameObject(), "txtSalePrice", "", {0.f, 0.f}, {170.f, 70.f}, 26);
    view->btnBuy = buy;
    SaleTag(root, *view);
}

void BuildBundle(engine::GameObject& root) {
    PopupLayout::Stretch(root);
    root.AddComponent<engine::Image>()->sprite = "event_sale_slot_bundle";
    auto* view = root.AddComponent<UIEventSaleBundlePackage>();
    view->imgPackageIcon =
        PopupLayout::AddImage(root, "imgPackageIcon", "shop_bundle_pack", {-250.f, 40.f}, {100.f, 82.f});
    view->txtCoinCount = PopupLayout::AddText(root, "txtCoinCount", "", {-250.f, -50.f}, {120.f, 40.f}, 30);
    // The items in rows of four, the last column ending where the goods end.
    constexpr float kItemWidth = 68.f;
    // kItemRows counts single items, not rows of four. The order of the pushes matters: an item's
    // place in listItems is the index that SetActiveItem and SetItemImageText take.
    for (int k = 0; k < UIEventSaleBundlePackage::kItemRows; ++k) {
        // Columns count back from the right edge: k = 3 sits at 80 - 34 = 46, and k = 0 three
        // widths further left at -158, its left edge at -192, just clear of the package icon,
        // which ends at -200. k = 5 is the second column of the second row: x = 46 - 136 = -90, y
        // = 40 - 70 = -30.
        const float x = kGoodsRight - kItemWidth / 2.f - static_cast<float>(3 - k % 4) * kItemWidth;
        const float y = 40.f - static_cast<float>(k / 4) * 70.f;
        engine::GameObject* row = PopupLayout::Place(root, "Item" + std::to_string(k), {x, y}, {kItemWidth, 64.f});
        UIImageTextPair pair;
        pair.root = row;
        pair.image = PopupLayout::AddImage(*row, "imgIcon", "", {0.f, 10.f}, {40.f, 40.f});
        pair.text = PopupLayout::AddText(*row, "txtCount", "", {0.f, -22.f}, {68.f, 24.f}, 18);
        view->listItems.push_back(pair);
    }
    engine::Button* buy = BuyButton(root);
    view->txtPrice = PopupLayout::AddText(*buy->gameObject(), "txtPrice", "", {0.f, 0.f}, {170.f, 70.f}, 26);
    view->btnBuy = buy;
    SaleTag(root, *view);
}

} // namespace

void UIEventSalePopup::SetReaminTime(std::string text) { SetText(txtReaminTime, std::move(text)); }

void UIEventSalePopup::SetBGImage(const std::string& sprite) {
    if (engine::Image* image = imgBG.get()) image->sprite = sprite;
}

void UIEventSalePopup::SetTitleImage(const std::string& sprite) {
    if (engine::Image* image = imgTitle.get()) image->sprite = sprite;
}

engine::GameObject* UIEventSalePopup::PivotSlot(int index) const { return At(listSlots, index); }

engine::GameObject* UIEventSalePopup::PivotComplteMark(int index) const { return At(listPivotCompleteMark, index); }

// Switches off the slot objects themselves, so whatever hangs under them disappears too and the
// background remains. The popup's other setters do not turn a slot on again; a caller can do that
// through PivotSlot.
void UIEventSalePopup::ShowBG() {
    for (const auto& slot : listSlots)
        if (engine::GameObject* live = slot.get()) live->SetActive(false);
}

void UIEventSalePopup::SetActiveComplteMark(int index, bool bActive) {
    if (engine::GameObject* mark = At(listCompleteMark, index)) mark->SetActive(bActive);
}

void UIEventSalePackageBase::SetActiveSaleTag(bool active) {
    if (engine::GameObject* tag = goSaleTag.get()) tag->SetActive(active);
}

void UIEventSalePackageBase::SetSaleRate(std::string text) { SetText(txtSaleRate, std::move(text)); }

// The label belongs to the base class and is filled in by the coin and bundle builders, so one
// setter serves both.
void UIEventSalePackageBase::SetCoinCount(int count) { SetText(txtCoinCount, std::to_string(count)); }

void UIEventSaleCoinPackage::SetOriginalPrice(std::string text) { SetText(txtOriginalPrice, std::move(text)); }
void UIEventSaleCoinPackage::SetSalePrice(std::string text) { SetText(txtSalePrice, std::move(text)); }
void UIEventSaleCoinPackage::SetUnlimitLifeHour(std::string text) { SetText(txtUnlimitLifeHour, std::move(text)); }

void UIEventSaleBundlePackage::SetPrice(std::string text) { SetText(txtPrice, std::move(text)); }

void UIEventSaleBundlePackage::SetPackageIcon(std::string sprite) {
    if (engine::Image* image = imgPackageIcon.get()) image->sprite = std::move(sprite);
}

// An index past the built items is ignored, so a bundle with more goods than places shows only the
// first ones. Before BuildBundle has filled listItems, every index is out of range.
void UIEventSaleBundlePackage::SetActiveItem(int index, bool active) {
    if (index < 0 || index >= static_cast<int>(listItems.size())) return;
    listItems[static_cast<std::size_t>(index)].SetActive(active);
}

void UIEventSaleBundlePackage::SetItemImageText(int index, std::string sprite, std::string text) {
    if (index < 0 || index >= static_cast<int>(listItems.size())) return;
    listItems[static_cast<std::size_t>(index)].Init(std::move(sprite), std::move(text));
}

void UIEventSaleFreePackage::SetItemIcon(std::string sprite) {
    if (engine::Image* image = imgItemIcon.get()) image->sprite = std::move(sprite);
}
void UIEventSaleFreePackage::SetMedalCount(std::string text) { SetText(txtMedalCount, std::move(text)); }
void UIEventSaleFreePackage::SetUnlimitLifeHour(std::string text) { SetText(txtUnlimitLifeHour, std::move(text)); }

void RegisterEventSaleTemplates() {
    const auto path = [](std::string_view name) { return engine::Format(AssetManager::UIPathFormat, name); };
    // The free package's template stands for all three: they are registered together, so finding
    // it means the work was done and a repeated call changes nothing. A further template belongs
    // in this same group, after the check.
    if (engine::Templates::Has(path("EventSaleFreePackage"))) return;
    engine::Templates::Register(path("EventSaleFreePackage"), BuildFree);
    engine::Templates::Register(path("EventSaleCoinPackage"), BuildCoin);
    engine::Templates::Register(path("EventSaleBundlePackage"), BuildBundle);
}
