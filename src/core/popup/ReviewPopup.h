#pragma once
// Popups 40 and 41: the store-review request and, when it is closed, the apology that offers
// the help desk. The stored review state ("review_write_state") goes 0 → 1 in the lobby's
// check and → 2 here (store or help desk), after which the lobby never asks again.
//
// Store page settings: "store.host" (the web store's host, e.g. "play.example.com"),
// "store.amazon-host" (the Amazon store link's scheme and host) and "store.package-id".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/popup/PopupBase.h"

namespace engine {
class GameObject;
}

class ReviewPopup final : public PopupBase<ReviewPopup> {
public:
    static constexpr int kStars = 5;

    engine::Ref<engine::GameObject> buttonRate; // hidden until a star is tapped
    engine::Ref<engine::GameObject> finger;     // the hint over the stars
    std::int32_t rate = -1;                     // stars last tapped; nothing reads it
    std::vector<engine::Ref<engine::GameObject>> listStarts;

    static void BuildTemplate(engine::GameObject& root);
    // The store page of this build: the Amazon link on an Amazon build, else the web store's.
    static std::string StorePageURL();

    void ShowPopup();
    void Initialize() {}
    void OnStarClick(int index);
    void OnRateItClick();
    void OnCloseClick();
    void OpenAppStore();
    void OpenSorryPopup();
    void ClosePoup();
    void OnShowCompleted() { isTween = false; }
    void OnCloseCompleted();
};

class ReviewSorryPopup final : public PopupBase<ReviewSorryPopup> {
public:
    static void BuildTemplate(engine::GameObject& root);

    void ShowPopup();
    void OnLaterClick();
    void OnSureClick();
    void OnCloseClick();
    void ClosePopup();
    void OnShowCompleted() { isTween = false; }
    void OnCloseCompleted();
};
