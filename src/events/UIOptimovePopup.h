#pragma once
// The view of the targeted-offer popup (85): the title, the claim and close buttons, the
// price field and the four tabs of its layouts (free bonus, package, coins with unlimited
// lives, coins only). Plain setters; the popup decides what goes where.
#include <string>
#include <vector>

#include "core/ui/UIImageTextPair.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Renderers.h"
#include "engine/UIControls.h"

class UIOptimovePopup : public engine::Component {
public:
    engine::Ref<engine::Text> txtTitle;
    engine::Ref<engine::Button> btnClaim;
    engine::Ref<engine::Text> txtClaimButton;
    engine::Ref<engine::Button> btnClose;
    engine::Ref<engine::GameObject> goPriceField;
    engine::Ref<engine::Text> txtOriginalPrice;
    engine::Ref<engine::Text> txtSalePrice;
    engine::Ref<engine::GameObject> goBonusTab;
    engine::Ref<engine::Image> imgBonusItem;
    engine::Ref<engine::Text> txtBonusCount;
    engine::Ref<engine::GameObject> goPackageTab;
    engine::Ref<engine::Text> txtPackageCoin;
    std::vector<UIImageTextPair> listPackageImgText;   // five slots
    engine::Ref<engine::GameObject> goCoinLifeTab;
    engine::Ref<engine::Text> txtCoin;
    engine::Ref<engine::Text> txtLife;
    engine::Ref<engine::GameObject> goCoinTab;
    engine::Ref<engine::Text> txtCoinOnly;

    // In the current language's font.
    void SetTitle(const std::string& text);
    void SetClaimButtonText(const std::string& text);

    engine::Button* ClaimButton() const { return btnClaim.get(); }
    engine::Button* CloseButton() const { return btnClose.get(); }
    std::vector<UIImageTextPair>& PackageImageTextList() { return listPackageImgText; }

    void SetActivePriceField(bool active);
    void SetActiveBonusTab(bool active);
    void SetActivePackageTab(bool active);
    void SetActiveCoinLifeTab(bool active);
    void SetActiveCoinTab(bool active);

    void SetOriginalPrice(const std::string& text);
    void SetSalePrice(const std::string& text);
    void SetBonusCount(const std::string& text);
    void SetPackageCoinCount(const std::string& text);
    void SetCoinCount(const std::string& text);
    void SetLifeCount(const std::string& text);
    void SetCoinOnlyCount(const std::string& text);
    void SetBonusItemIcon(const std::string& sprite);
    engine::Vector3 BonusItemIconWorldPos() const;
};
