#pragma once
// The store service's own purchase-failure notice, over everything the game shows (the
// store's dialog on a phone): the store refused, the server has not credited a paid purchase
// yet, or the purchase waits at the store. It takes no popup id and leaves the game's popup
// queue alone; its OK button or the back key closes it. One at a time: a second notice replaces
// the first.
#include <string_view>

#include "engine/Component.h"
#include "engine/Renderers.h"

enum class StoreFailForm;

class StorePurchaseFailPopup final : public engine::Component {
public:
    static constexpr std::string_view kObjectName = "StorePurchaseFailPopup";

    StoreFailForm form{};
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> desc;

    // Opens the notice in `form` (none without a running engine).
    static StorePurchaseFailPopup* Show(StoreFailForm form);
    // The notice on screen, or none.
    static StorePurchaseFailPopup* Current();
    static std::string_view TitleOf(StoreFailForm form);
    static std::string_view DescOf(StoreFailForm form);

    void Close();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool closed_ = false;
};
