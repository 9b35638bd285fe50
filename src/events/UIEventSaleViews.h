/*
 * Declares passive views: they hold references to scene objects and pass on what the caller
 * supplies as ready text, sprite names or numbers. The popup body supplies the anchors and
 * complete marks for three packages. The coin and bundle slots share a base that has the buy
 * button, sale tag, sale rate and coin count. The free slot derives straight from Component, as it
 * has no price or sale tag to show. RegisterEventSaleTemplates has to run before package views are
 * made from those templates.
 */
#pragma once
// The small views of the event-sale popup: its body, and the three kinds of package slot.
#include <array>
#include <string>
#include <vector>

#include "core/ui/UIImageTextPair.h"
#include "engine/Component.h"
#include "engine/Renderers.h"
#include "engine/UIControls.h"

// A forward declaration is enough while this header only stores and returns the tween; code that
// calls into it needs the full type.
class PopupTween;

class UIEventSalePopup : public engine::Component {
public:
    engine::Ref<PopupTween> tween;
    engine::Ref<engine::Button> btnClose;
    engine::Ref<engine::Text> txtReaminTime;
    engine::Ref<engine::Image> imgBG;
    engine::Ref<engine::Image> imgTitle;
    // Three entries in each of these arrays, so a package index runs from 0 to 2.
    std::array<engine::Ref<engine::GameObject>, 3> listSlots;
    std::array<engine::Ref<engine::GameObject>, 3> listCompleteMark;
    std::array<engine::Ref<engine::GameObject>, 3> listPivotCompleteMark;

    PopupTween* Tween() const { return tween.get(); }
    engine::Button* CloseButton() const { return btnClose.get(); }
    void SetReaminTime(std::string text);
    void SetBGImage(const std::string& sprite);
    void SetTitleImage(const std::string& sprite);
    engine::GameObject* PivotSlot(int index) const;
    engine::GameObject* PivotComplteMark(int index) const;
    // Hides every slot anchor: only the background shows.
    void ShowBG();
    void SetActiveComplteMark(int index, bool bActive);
};

class UIEventSalePackageBase : public engine::Component {
public:
    engine::Ref<engine::Button> btnBuy;
    engine::Ref<engine::GameObject> goSaleTag;
    engine::Ref<engine::Text> txtSaleRate;
    engine::Ref<engine::Text> txtCoinCount;

    // Hands out the raw pointer, so callers should allow for null when no button has been wired.
    engine::Button* BuyButton() const { return btnBuy.get(); }
    void SetActiveSaleTag(bool active);
    void SetSaleRate(std::string text);
    void SetCoinCount(int count);
};

class UIEventSaleCoinPackage : public UIEventSalePackageBase {
public:
    engine::Ref<engine::Text> txtOriginalPrice;
    engine::Ref<engine::Text> txtSalePrice;
    engine::Ref<engine::Text> txtUnlimitLifeHour;

    void SetOriginalPrice(std::string text);
    void SetSalePrice(std::string text);
    void SetUnlimitLifeHour(std::string text);
};

class UIEventSaleBundlePackage : public UIEventSalePackageBase {
public:
    // Eight rows give item indices 0 to 7. listItems is a vector, so this constant alone does not
    // size it.
    static constexpr int kItemRows = 8;
    engine::Ref<engine::Text> txtPrice;
    engine::Ref<engine::Image> imgPackageIcon;
    std::vector<UIImageTextPair> listItems;

    void SetPrice(std::string text);
    void SetPackageIcon(std::string sprite);
    void SetActiveItem(int index, bool active);
    void SetItemImageText(int index, std::string sprite, std::string text);
};

class UIEventSaleFreePackage : public engine::Component {
public:
    engine::Ref<engine::Button> btnBuy;
    engine::Ref<engine::Image> imgItemIcon; // the icon beside txtMedalCount: the goods the package gives
    engine::Ref<engine::Text> txtMedalCount;
    engine::Ref<engine::Text> txtUnlimitLifeHour;

    engine::Button* BuyButton() const { return btnBuy.get(); }
    void SetItemIcon(std::string sprite);
    void SetMedalCount(std::string text);
    void SetUnlimitLifeHour(std::string text);
};

// Registers the slot templates the popup makes its package views from.
void RegisterEventSaleTemplates();
