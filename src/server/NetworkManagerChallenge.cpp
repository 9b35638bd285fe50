// The gift-card challenge's three commands. Each is a reactive post; a request lost on the
// way comes back as the made-up failure reply, marked as lost, and is never read as the
// server's word: the records stay as they were. Delivered replies, refusals included, are
// applied.
#include <functional>

#include "core/GameGlobalData.h"
#include "engine/Debug.h"
#include "engine/StringFormat.h"
#include "server/JSONObjectExtend.h"
#include "server/NetworkManager.h"

namespace {

using G = GameGlobalData;

// The account's parameters and the reward group of every challenge command.
engine::Json ChallengeParams() {
    engine::Json params = engine::Json::object();
    JSONObjectExtend::SetHVUID(&params);
    JSONObjectExtend::SetAWSChallengeGroupID(&params);
    return params;
}

const char* MomentName(MOMENT_TYPE moment) {
    switch (moment) {
    case MOMENT_TYPE::level50: return "level50";
    case MOMENT_TYPE::level150: return "level150";
    case MOMENT_TYPE::treasure5: return "treasure5";
    }
    return "level50";
}

// Item 0 of a delivered reply read as the record; none when there is no item 0 or it does
// not read.
template <class R>
std::optional<R> ReadFirst(const engine::Json& reply) {
    if (reply.is_null()) return std::nullopt;
    const engine::Json* item = NetworkManager::ReplyItem(reply, 0);
    if (!item) return std::nullopt;
    engine::JsonResult<R> read = engine::FromJsonValue<R>(*item);
    if (!read.ok()) {
        engine::Debug::LogWarning("[AWS] unreadable reply: " + read.error());
        return std::nullopt;
    }
    return std::move(read).value();
}

void LogLost(std::string_view cmd) {
    engine::Debug::LogWarning(std::string("[AWS] ") + std::string(cmd) +
                              " did not reach the server: the challenge records stay as they were");
}

// The reactive post never fails towards its subscriber; should it, the answer is false.
std::function<void(const engine::StreamError&)> FailWith(const engine::Observer<bool>& down) {
    return [down](const engine::StreamError& error) {
        engine::Debug::LogError(engine::ErrorMessage(error));
        down.OnNext(false);
        down.OnCompleted();
    };
}

// The information requests: emit once whether a delivered reply was applied, then complete.
template <class R, class Apply>
engine::Observable<bool> InformationRequest(std::string_view cmd, Apply apply) {
    std::string name(cmd);
    return engine::Observable<>::Create<bool>([name, apply](engine::Observer<bool> down) -> engine::Subscription {
        return NetworkManager::PostMarked(NetworkManager::Command(name, 1, ChallengeParams()))
            .Subscribe(
                [name, apply, down](const NetworkManager::PostReply& reply) {
                    if (reply.lost) {
                        LogLost(name);
                        down.OnNext(false);
                    } else if (std::optional<R> result = ReadFirst<R>(reply.json)) {
                        apply(*result);
                        down.OnNext(true);
                    } else {
                        down.OnNext(false);
                    }
                    down.OnCompleted();
                },
                FailWith(down));
    });
}

} // namespace

engine::Observable<bool> NetworkManager::ReqAmazonChallengeInfo() {
    return InformationRequest<ResultAmazonChallengeInfo>("get_ev_amazon_info", [](const ResultAmazonChallengeInfo& r) {
        engine::Debug::Log(engine::Format("[AWS] Rewarded Lv30:{0} Lv100:{1} Trasure:{2}", r.is_reward_level30,
                                          r.is_reward_level100, r.is_reward_treasurehunt));
        G::awsChallengeInfo.UpdateValue(r);
    });
}

engine::Observable<bool> NetworkManager::ReqAmazonProductRemainInfo() {
    return InformationRequest<ResultAmazonProductRemainInfo>(
        "get_ev_amazon_product", [](const ResultAmazonProductRemainInfo& r) { G::awsChallengeReamin.UpdateValue(r); });
}

engine::Observable<bool> NetworkManager::ReqAmazonRewardInfo(MOMENT_TYPE moment) {
    return engine::Observable<>::Create<bool>([moment](engine::Observer<bool> down) -> engine::Subscription {
        engine::Json params = ChallengeParams();
        params["moment_id"] = MomentName(moment);
        return PostMarked(Command("set_ev_amazon_reward", 1, std::move(params)))
            .Subscribe(
                [moment, down](const PostReply& reply) {
                    if (reply.lost) {   // the server never said no: the goal's stock stays
                        LogLost("set_ev_amazon_reward");
                        down.OnNext(false);
                        down.OnCompleted();
                        return;
                    }
                    if (!JSONObjectExtend::HasSuccess(reply.json)) {
                        AWSChallengeRemainInfo& stock = G::awsChallengeReamin;
                        switch (moment) {
                        case MOMENT_TYPE::level50: stock.level30_remain = 0; break;
                        case MOMENT_TYPE::level150: stock.level100_remain = 0; break;
                        case MOMENT_TYPE::treasure5: stock.treasurehunt_remain = 0; break;
                        }
                        down.OnNext(false);
                        return;
                    }
                    if (std::optional<ResultAmazonRewardInfo> result = ReadFirst<ResultAmazonRewardInfo>(reply.json)) {
                        OnChallengeRewardLink.Invoke(static_cast<int>(moment), result->reward_notification_url);
                        down.OnNext(true);
                    } else {
                        down.OnNext(false);
                    }
                    down.OnCompleted();
                },
                FailWith(down));
    });
}
