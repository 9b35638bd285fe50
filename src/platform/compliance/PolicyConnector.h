#pragma once
// The child-privacy module's result: the age answer and the policy answer, kept as static
// values for the rest of the run, on whichever connector the scene carries.
#include <string_view>

#include "engine/Component.h"

namespace KESTO_UTIL {

class PolicyConnector : public engine::Component {
public:
    enum class COPPA_AGE_TYPE { NONE = 0, LOW_AGE = 1, UPPER_AGE = 2 };
    enum class COPPA_POLICY_TYPE { NONE = 0, POLICY_OK = 1, POLICY_NO = 2 };

    static COPPA_AGE_TYPE COPPA_AgeType;
    static COPPA_POLICY_TYPE COPPA_PolicyType;

    // The first connector in the scene, else one on a new hidden object of its own.
    static PolicyConnector* Instance();

    void Init(); // both answers back to NONE
    void SetCOPPAData(COPPA_AGE_TYPE ageType, COPPA_POLICY_TYPE policyType);
    void Dispose() {}

    static std::string_view Name(COPPA_AGE_TYPE type);
    static std::string_view Name(COPPA_POLICY_TYPE type);
    static void ResetForTest();
};

} // namespace KESTO_UTIL
