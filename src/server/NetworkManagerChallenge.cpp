// The gift-card challenge's three commands.
#include "engine/Debug.h"
#include "server/NetworkManager.h"

engine::Observable<bool> NetworkManager::ReqAmazonChallengeInfo() {
    return engine::Observable<>::Create<bool>([](engine::Observer<bool> down) -> engine::Subscription {
        down.OnNext(false);
        down.OnCompleted();
        return {};
    });
}

engine::Observable<bool> NetworkManager::ReqAmazonProductRemainInfo() { return ReqAmazonChallengeInfo(); }

engine::Observable<bool> NetworkManager::ReqAmazonRewardInfo(MOMENT_TYPE) { return ReqAmazonChallengeInfo(); }
