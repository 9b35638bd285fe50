#pragma once
// The phone's in-app store as the game uses it. For now only its start-up; product prices
// and purchases join this interface with the shops.
//
// Desktop: there is no store here. Initialisation always succeeds on the next frame and the
// store then offers no products.
#include <functional>
#include <memory>

#include "platform/PlatformService.h"

namespace platform {

class InAppStore : public PlatformService<InAppStore> {
public:
    // Told whether the store came up. Runs on the main thread, possibly frames after the call,
    // so it may outlive the scene that asked: capture weak handles only.
    using InitializeCallback = std::function<void(bool success)>;

    virtual ~InAppStore() = default;

    // Starts the store. `onDone` runs once per call, unless the store never answers.
    virtual void Initialize(InitializeCallback onDone) = 0;
    // True once an initialisation has succeeded.
    virtual bool IsReady() const = 0;

    static std::unique_ptr<InAppStore> CreateDesktop();
};

} // namespace platform
