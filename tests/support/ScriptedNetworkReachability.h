#pragma once
// Reachability fake: the platform flag is whatever the test sets, and every read is counted.
#include "platform/NetworkReachability.h"

namespace testing_support {

class ScriptedNetworkReachability final : public platform::NetworkReachability {
public:
    platform::InternetReachability reachability = platform::InternetReachability::ReachableViaLocalAreaNetwork;
    mutable int reads = 0;

    void SetOnline(bool online);

    platform::InternetReachability internetReachability() const override;
};

using ScopedNetworkReachability =
    platform::ScopedPlatformService<platform::NetworkReachability, ScriptedNetworkReachability>;

} // namespace testing_support
