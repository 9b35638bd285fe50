#pragma once
// The platform's own word on the network: whether a carrier or local network is up. It
// says nothing about whether the server can be reached through it; the reachability
// watcher verifies that before it reports the network as back.
#include <memory>

#include "platform/PlatformService.h"

namespace platform {

enum class InternetReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork,
};

class NetworkReachability : public PlatformService<NetworkReachability> {
public:
    virtual ~NetworkReachability() = default;

    // Read once per poll; cheap.
    virtual InternetReachability internetReachability() const = 0;

    bool IsReachable() const { return internetReachability() != InternetReachability::NotReachable; }

    // The desktop always reports its local network as up.
    static std::unique_ptr<NetworkReachability> CreateDesktop();
};

} // namespace platform
