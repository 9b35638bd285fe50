#pragma once
// In-app store fake: each Initialize is answered as the test scripts it (at once with success
// or failure, or never), and the calls are counted.
//
//     testing_support::ScopedInAppStore store;   // installed for this test
//     store->answer = testing_support::ScriptedInAppStore::Answer::Never;
//     ... game calls Initialize ...
//     store->CompletePending(true);
#include <vector>

#include "platform/InAppStore.h"

namespace testing_support {

class ScriptedInAppStore final : public platform::InAppStore {
public:
    enum class Answer { Ok, Fail, Never };

    // Script.
    Answer answer = Answer::Ok;

    // Record.
    int initializeCalls = 0;

    // Answers the calls left waiting under Answer::Never; false when none waits.
    bool CompletePending(bool success);
    int pendingCount() const { return static_cast<int>(pending_.size()); }
    // Marks the store ready (or not) without an initialisation, as after an earlier run.
    void SetReady(bool ready) { ready_ = ready; }

    void Initialize(InitializeCallback onDone) override;
    bool IsReady() const override { return ready_; }

private:
    void Reply(InitializeCallback onDone, bool success);

    bool ready_ = false;
    std::vector<InitializeCallback> pending_;
};

using ScopedInAppStore = platform::ScopedPlatformService<platform::InAppStore, ScriptedInAppStore>;

} // namespace testing_support
