/*
 * Builds the notice as a tree of UI objects in code and keeps the open one in a file-level
 * reference. Show closes the old notice, builds the new one and stores it; Start then captures the
 * Escape key, Update polls it, and Close or OnDestroy gives it back. closed_ is the state those
 * last two share: whichever runs first releases the key, and the other leaves it alone.
 */
#include "economy/StorePurchaseFailPopup.h"

#include <string>

#include "core/popup/PopupLayout.h"
#include "economy/StoreService.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/UIControls.h"

namespace {
// Above the game's popups, below the store's own sheet.
constexpr int kSortingOrder = 950;
engine::Ref<StorePurchaseFailPopup> shown;
} // namespace

std::string_view StorePurchaseFailPopup::TitleOf(StoreFailForm form) {
    switch (form) {
    case StoreFailForm::Store: return "Purchase failed";
    case StoreFailForm::Finishing: return "Not confirmed yet";
    case StoreFailForm::Pending: return "Purchase pending";
    }
    // Reached only when the value is none of the three forms; the text is then empty.
    return {};
}

std::string_view StorePurchaseFailPopup::DescOf(StoreFailForm form) {
    switch (form) {
    case StoreFailForm::Store: return "The store could not complete the purchase. Nothing was charged.";
    case StoreFailForm::Finishing:
        return "Your payment went through, but the game server has not confirmed it yet. It will be "
               "delivered the next time the game connects.";
    case StoreFailForm::Pending:
        return "The purchase is waiting for approval. It will be delivered as soon as the store completes it.";
    }
    return {};
}

StorePurchaseFailPopup* StorePurchaseFailPopup::Current() { return shown.get(); }

StorePurchaseFailPopup* StorePurchaseFailPopup::Show(StoreFailForm form) {
    if (!engine::Engine::HasCurrent()) return nullptr;
    // The old notice gives up the Escape key here, before the new one captures it in its own
    // Start.
    if (StorePurchaseFailPopup* old = shown.get()) old->Close();
    engine::GameObject* root = engine::GameObject::CreateUI(std::string(kObjectName));
    PopupLayout::Stretch(*root);
    root->AddComponent<engine::Canvas>()->sortingOrder = kSortingOrder;
    engine::GameObject* shade = PopupLayout::Place(*root, "Shade", {0.f, 0.f}, {0.f, 0.f});
    PopupLayout::Stretch(*shade);
    shade->AddComponent<engine::Image>()->color = engine::Color(0.f, 0.f, 0.f, 0.6f);
    engine::GameObject* body = PopupLayout::Place(*root, "MainBG", {0.f, 0.f}, {500.f, 440.f});
    body->AddComponent<engine::Image>()->sprite = "popup_bg";
    auto* popup = root->AddComponent<StorePurchaseFailPopup>();
    popup->form = form;
    popup->title = PopupLayout::AddText(*body, "Title", std::string(TitleOf(form)), {0.f, 125.f}, {400.f, 50.f}, 28);
    popup->desc = PopupLayout::AddText(*body, "Desc", std::string(DescOf(form)), {0.f, 10.f}, {400.f, 170.f}, 24);
    engine::Button* ok = PopupLayout::AddButton(*body, "StoreFailOkButton", "btn_ok", {0.f, -140.f}, {200.f, 80.f},
                                                *popup, &StorePurchaseFailPopup::Close);
    PopupLayout::AddText(*ok->gameObject(), "Label", "OK", {0.f, 0.f}, {180.f, 70.f}, 32);
    // A scene change must not take the notice away before the player has closed it.
    engine::DontDestroyOnLoad(root);
    shown = engine::Ref<StorePurchaseFailPopup>(popup);
    return popup;
}

void StorePurchaseFailPopup::Start() { engine::Input::SetKeyCaptured(engine::KeyCode::Escape, true); }

void StorePurchaseFailPopup::Update() {
    if (engine::Input::GetCapturedKeyDown(engine::KeyCode::Escape)) Close();
}

void StorePurchaseFailPopup::Close() {
    // OK and Escape can both arrive before the object is gone; the second call does nothing.
    if (closed_) return;
    closed_ = true;
    engine::Input::SetKeyCaptured(engine::KeyCode::Escape, false);
    engine::Destroy(gameObject());
}

void StorePurchaseFailPopup::OnDestroy() {
    // After Close the key was released already. Releasing it again here could take it from a newer
    // notice that has captured it in the meantime.
    if (!closed_) engine::Input::SetKeyCaptured(engine::KeyCode::Escape, false);
    closed_ = true;
}
