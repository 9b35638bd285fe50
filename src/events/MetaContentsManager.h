#pragma once
// Holder, for the whole run, of the targeted-offer manager, the share-prompt counters and
// the start-booster offer rules.
#include "core/Singleton.h"
#include "events/OptimoveTargeting.h"
#include "session/InGameBoosterAdManager.h"
#include "social/HWShareConditionManager.h"

class MetaContentsManager : public Singleton<MetaContentsManager> {
public:
    OptimoveTargeting::Manager optimoveManager;
    HWShareConditionManager hwShareManager;
    InGameBoosterAdManager ingameAdBoosterManager;

    // The price table of the exclusive bundles and the timer utility land with the offer.

protected:
    void Awake() override;
};
