#include "support/ScriptedInAppStore.h"

#include <utility>

namespace testing_support {

void ScriptedInAppStore::Initialize(InitializeCallback onDone) {
    ++initializeCalls;
    switch (answer) {
    case Answer::Ok: Reply(std::move(onDone), true); break;
    case Answer::Fail: Reply(std::move(onDone), false); break;
    case Answer::Never: pending_.push_back(std::move(onDone)); break;
    }
}

bool ScriptedInAppStore::CompletePending(bool success) {
    if (pending_.empty()) return false;
    std::vector<InitializeCallback> waiting = std::move(pending_);
    pending_.clear();
    for (InitializeCallback& onDone : waiting) Reply(std::move(onDone), success);
    return true;
}

void ScriptedInAppStore::Reply(InitializeCallback onDone, bool success) {
    if (success) ready_ = true;
    if (onDone) onDone(success);
}

} // namespace testing_support
