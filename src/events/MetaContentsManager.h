#pragma once
// Holder, for the whole run, of the targeted-offer manager, the share-prompt counters and
// the start-booster offer rules; also the price table of the exclusive bundles.
#include <functional>
#include <optional>
#include <string>

#include "core/Singleton.h"
#include "engine/Routine.h"
#include "events/OptimoveTargeting.h"
#include "session/InGameBoosterAdManager.h"
#include "social/HWShareConditionManager.h"

class MetaContentsManager : public Singleton<MetaContentsManager> {
public:
    OptimoveTargeting::Manager optimoveManager;
    HWShareConditionManager hwShareManager;
    InGameBoosterAdManager ingameAdBoosterManager;

    // The store product of an exclusive bundle's price in cents. A price the table does not list
    // is logged and takes the 39.99 product, whose own store price the popup then shows.
    static std::string GetExclusiveBundleIDByPrice(int price);

    // Runs `onTime` once after `sec` seconds of scaled game time.
    engine::RoutineHandle Timer(float sec, std::function<void()> onTime);

protected:
    void Awake() override;

private:
    engine::Routine TimerRoutine(float sec, std::function<void()> onTime);
};
