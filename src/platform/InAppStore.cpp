#include "platform/InAppStore.h"

#include <memory>
#include <utility>

#include "engine/Debug.h"
#include "engine/Engine.h"

namespace platform {
namespace {

class DesktopInAppStore final : public InAppStore {
public:
    void Initialize(InitializeCallback onDone) override {
        if (!engine::Engine::HasCurrent()) {
            // Nothing runs frames (a tool, a test without an engine): answer now.
            Complete(std::move(onDone));
            return;
        }
        // Unscaled, so a frozen game still gets its answer on the next frame. The store may be
        // replaced before then; the answer is then dropped.
        std::weak_ptr<int> alive = alive_;
        engine::Engine::Current().routines().After(
            0,
            [this, alive, onDone = std::move(onDone)]() mutable {
                if (alive.expired()) return;
                Complete(std::move(onDone));
            },
            true);
    }

    bool IsReady() const override { return ready_; }

private:
    void Complete(InitializeCallback onDone) {
        if (!ready_) engine::Debug::Log("[InAppStore] Initialised: the desktop store offers no products");
        ready_ = true;
        if (onDone) onDone(true);
    }

    bool ready_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace

std::unique_ptr<InAppStore> InAppStore::CreateDesktop() { return std::make_unique<DesktopInAppStore>(); }

} // namespace platform
