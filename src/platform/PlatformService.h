#pragma once
// The one stand-in of a platform service that the game talks to. Each service is an
// interface with a desktop behaviour (made on first use) and scripted fakes for tests,
// which install themselves for the length of a test with ScopedPlatformService.
//
//     class DeviceBridge : public platform::PlatformService<DeviceBridge> { ... };
//     platform::DeviceBridge::Current().ShowToast("saved");
//
// Main thread only, like everything that calls it.
#include <memory>
#include <utility>

namespace platform {

template <class Interface>
class PlatformService {
public:
    // The stand-in in use: the desktop behaviour until another is installed.
    static Interface& Current() {
        std::unique_ptr<Interface>& slot = Slot();
        if (!slot) slot = Interface::CreateDesktop();
        return *slot;
    }

    // Puts `service` in place and hands back the one it replaces (none: the desktop one
    // is made again at the next call).
    static std::unique_ptr<Interface> Exchange(std::unique_ptr<Interface> service) {
        std::swap(Slot(), service);
        return service;
    }

protected:
    PlatformService() = default;
    ~PlatformService() = default;

private:
    static std::unique_ptr<Interface>& Slot() {
        static std::unique_ptr<Interface> slot;
        return slot;
    }
};

// Installs a `Stand` (usually a scripted fake) for the scope and puts back what was there.
template <class Interface, class Stand>
class ScopedPlatformService {
public:
    template <class... Args>
    explicit ScopedPlatformService(Args&&... args) {
        auto made = std::make_unique<Stand>(std::forward<Args>(args)...);
        stand_ = made.get();
        previous_ = Interface::Exchange(std::move(made));
    }
    ~ScopedPlatformService() { Interface::Exchange(std::move(previous_)); }
    ScopedPlatformService(const ScopedPlatformService&) = delete;
    ScopedPlatformService& operator=(const ScopedPlatformService&) = delete;

    Stand& operator*() const { return *stand_; }
    Stand* operator->() const { return stand_; }

private:
    Stand* stand_ = nullptr;
    std::unique_ptr<Interface> previous_;
};

} // namespace platform
