/*
 * Holds the age and policy answers in two static fields, so they can be read without an instance
 * and outlive the connector object that set them. SetCOPPAData logs and replaces both together,
 * and Instance supplies a connector to callers that have none.
 */
#include "platform/compliance/PolicyConnector.h"

#include <string>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace KESTO_UTIL {

PolicyConnector::COPPA_AGE_TYPE PolicyConnector::COPPA_AgeType = PolicyConnector::COPPA_AGE_TYPE::NONE;
PolicyConnector::COPPA_POLICY_TYPE PolicyConnector::COPPA_PolicyType = PolicyConnector::COPPA_POLICY_TYPE::NONE;

PolicyConnector* PolicyConnector::Instance() {
    // The search has to include inactive objects: the holder made below is inactive, and missing
    // it would create another on each call.
    if (PolicyConnector* found = engine::Engine::Current().FindObjectOfType<PolicyConnector>(true)) return found;
    // Hidden and kept across scenes, like the result it holds.
    engine::GameObject* holder = engine::GameObject::Create("PolicyConnector");
    engine::DontDestroyOnLoad(holder);
    holder->SetActive(false);
    return holder->AddComponent<PolicyConnector>();
}

void PolicyConnector::Init() {
    COPPA_AgeType = COPPA_AGE_TYPE::NONE;
    COPPA_PolicyType = COPPA_POLICY_TYPE::NONE;
}

// Both values are overwritten, so a caller changing one answer must pass the other's current value
// too.
void PolicyConnector::SetCOPPAData(COPPA_AGE_TYPE ageType, COPPA_POLICY_TYPE policyType) {
    engine::Debug::Log("[PolicyConnector] SetCOPPAData () ageType : " + std::string(Name(ageType)) +
                       " / policyType : " + std::string(Name(policyType)));
    COPPA_AgeType = ageType;
    COPPA_PolicyType = policyType;
}

std::string_view PolicyConnector::Name(COPPA_AGE_TYPE type) {
    switch (type) {
    case COPPA_AGE_TYPE::LOW_AGE: return "LOW_AGE";
    case COPPA_AGE_TYPE::UPPER_AGE: return "UPPER_AGE";
    case COPPA_AGE_TYPE::NONE: break;
    }
    // Reached for NONE and for any value outside the enum.
    return "NONE";
}

std::string_view PolicyConnector::Name(COPPA_POLICY_TYPE type) {
    switch (type) {
    case COPPA_POLICY_TYPE::POLICY_OK: return "POLICY_OK";
    case COPPA_POLICY_TYPE::POLICY_NO: return "POLICY_NO";
    case COPPA_POLICY_TYPE::NONE: break;
    }
    return "NONE";
}

// Same effect as Init, but callable without a connector.
void PolicyConnector::ResetForTest() {
    COPPA_AgeType = COPPA_AGE_TYPE::NONE;
    COPPA_PolicyType = COPPA_POLICY_TYPE::NONE;
}

} // namespace KESTO_UTIL
