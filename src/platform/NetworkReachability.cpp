/*
 * Answers each query with a fixed local-network value without asking the system, so IsReachable()
 * is true while this desktop behaviour is installed.
 */
#include "platform/NetworkReachability.h"

namespace platform {
namespace {

class DesktopNetworkReachability final : public NetworkReachability {
public:
    InternetReachability internetReachability() const override {
        return InternetReachability::ReachableViaLocalAreaNetwork;
    }
};

} // namespace

std::unique_ptr<NetworkReachability> NetworkReachability::CreateDesktop() {
    return std::make_unique<DesktopNetworkReachability>();
}

} // namespace platform
