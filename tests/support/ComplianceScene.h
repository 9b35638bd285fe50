#pragma once
// A fixture scene that carries the child-privacy module, as a game scene would: a canvas
// with the module's screen (its birth-date view with three drop-down lists and its policy
// view) built from the engine's UI elements, a connector and an end event that counts.
// The module starts with the scene, so settings go in before LoadComplianceScene.
#include <string_view>

#include "engine/UIControls.h"
#include "platform/compliance/COPPAManager.h"
#include "platform/compliance/PoilcyManager.h"
#include "platform/compliance/PolicyConnector.h"
#include "support/EngineHarness.h"

namespace testing_support {

struct ComplianceScene {
    static constexpr std::string_view kSceneName = "ComplianceFixture";
    // Object paths for presses.
    static constexpr std::string_view kAgeOk = "Canvas/PolicyModule/COPPA/AgeSetting/OK";
    static constexpr std::string_view kPolicyOk = "Canvas/PolicyModule/COPPA/PolicyView/OK";
    static constexpr std::string_view kPolicyLink = "Canvas/PolicyModule/COPPA/PolicyView/PolicyLink";

    KESTO_UTIL::PoilcyManager* manager = nullptr;
    KESTO_UTIL::COPPAManager* coppa = nullptr;
    KESTO_UTIL::PolicyConnector* connector = nullptr;
    engine::GameObject* container = nullptr;
    engine::GameObject* ageView = nullptr;
    engine::GameObject* policyView = nullptr;
    engine::Dropdown* year = nullptr;
    engine::Dropdown* month = nullptr;
    engine::Dropdown* day = nullptr;
    int ended = 0; // runs of the end event
};

// Loads the fixture scene; `out` is filled while the scene is built and must outlive it.
void LoadComplianceScene(EngineHarness& h, ComplianceScene& out);

} // namespace testing_support
