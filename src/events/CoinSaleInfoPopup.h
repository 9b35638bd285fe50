#pragma once
// Popup 50: the coin sale's announcement with its picture (fetched once a run), its rate and
// a live countdown. It closes by itself when the sale ends; closed by hand it leads to the
// coin shop.
#include <optional>
#include <string>

#include "core/popup/PopupBase.h"
#include "engine/Renderers.h"
#include "engine/Routine.h"

class CoinSaleInfoPopup final : public PopupBase<CoinSaleInfoPopup> {
public:
    static void BuildTemplate(engine::GameObject& root);

    engine::Ref<engine::Text> timeText;     // the countdown
    engine::Ref<engine::Image> MainImage;   // the sale picture
    engine::Ref<engine::Text> TitleText;
    engine::Ref<engine::Text> DesText1;
    engine::Ref<engine::Text> DesText2;
    engine::Ref<engine::GameObject> Button;
    engine::Ref<engine::Text> SaleRateText;
    bool isGetImage = true;   // a picture download runs

    void ShowPopup();
    void Close();        // close button and back key: then the coin shop
    void Close_Only();   // the sale ended: just close
    void TweenCompClose();
    // The countdown text: HH:MM:SS below 100 hours, else "{days}D HH:MM:SS".
    void RemainSaleTimeCal(int seconds);
    void SaveLargeImagefile();
    // The picture fetch ended: the runtime sprite, or none after a failure.
    void OnRequestFinishedLargeImage(const std::optional<std::string>& sprite);

protected:
    void Update() override;

private:
    void Open();
    void TweenComp();
    engine::Routine WaitForImageThenOpen();
};
