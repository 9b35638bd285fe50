// The event sale's slots: the goods on the left stay clear of the buy button on the right, with
// every line and every item of the bundle shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/popup/PopupLayout.h"
#include "core/ui/AssetManager.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "engine/StringFormat.h"
#include "engine/Templates.h"
#include "events/UIEventSaleViews.h"
#include "support/EngineHarness.h"

namespace {

using engine::GameObject;

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Every picture and label under `object`, the buy button's own subtree left out.
void Goods(GameObject& object, std::vector<GameObject*>& out) {
    for (const auto& child : object.children()) {
        if (child->name() == "BuyButton") continue;
        if (child->GetComponent<engine::Graphic>()) out.push_back(child.get());
        Goods(*child, out);
    }
}

TEST(EventSaleSlotLayoutTest, NoGoodsUnderTheBuyButton) {
    testing_support::EngineHarness h;
    GameObject* canvas = GameObject::CreateUI("Canvas");
    PopupLayout::Stretch(*canvas);
    canvas->AddComponent<engine::Canvas>();
    RegisterEventSaleTemplates();
    for (const char* slot : {"EventSaleFreePackage", "EventSaleCoinPackage", "EventSaleBundlePackage"}) {
        SCOPED_TRACE(slot);
        // As the popup lays its slots out.
        GameObject* row = PopupLayout::Place(*canvas, slot, {0.f, 0.f}, {640.f, 260.f});
        GameObject* view = engine::Templates::Instantiate(engine::Format(AssetManager::UIPathFormat, slot), row);
        ASSERT_NE(view, nullptr);
        GameObject* buy = view->FindChild("BuyButton");
        ASSERT_NE(buy, nullptr);
        const auto button = engine::RectLayout::ScreenRect(*buy);
        ASSERT_TRUE(button);
        std::vector<GameObject*> goods;
        Goods(*view, goods);
        EXPECT_GE(goods.size(), 3u);
        for (GameObject* good : goods) {
            const auto rect = engine::RectLayout::ScreenRect(*good);
            ASSERT_TRUE(rect) << good->name();
            EXPECT_FALSE(Overlap(*rect, *button)) << good->name() << " runs under the buy button";
        }
        engine::Destroy(row);
    }
}

} // namespace
