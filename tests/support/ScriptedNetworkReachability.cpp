/*
 * Serves one reachability flag that tests set directly or through an online switch, counting reads
 * even though the getter is const.
 */
#include "support/ScriptedNetworkReachability.h"

namespace testing_support {

void ScriptedNetworkReachability::SetOnline(bool online) {
    reachability = online ? platform::InternetReachability::ReachableViaLocalAreaNetwork
                          : platform::InternetReachability::NotReachable;
}

platform::InternetReachability ScriptedNetworkReachability::internetReachability() const {
    ++reads;
    return reachability;
}

} // namespace testing_support
