// The cross-promotion service's impression log: one form post, no retry, reply unread.
#include "core/Version_PL.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "events/CrossPromotionManager.h"
#include "server/CredentialPolicy.h"
#include "server/NetworkManager.h"

void NetworkManager::SendCrossPromotionImpression(std::string_view action) {
    const std::string host = CrossPromotionManager::PromotionHost();
    if (host.empty()) return;   // no promotion service in this deployment
    const CrossPromotionManager* manager = CrossPromotionManager::Instance();
    const Version_PL* version = Version_PL::Instance();
    const UserInfo_Jons* user = userInfo();
    const std::string url = host + std::string(CrossPromotionManager::kLogPath);
    std::vector<engine::HttpFormField> form{
        engine::HttpFormField::Text("origin", "PL"),
        engine::HttpFormField::Text("target", manager ? manager->TargetProjectCode : std::string()),
        engine::HttpFormField::Text("id", manager ? manager->TargetProjectID : std::string()),
        engine::HttpFormField::Text("platform", version && version->isAmazon ? "aws" : "android"),
        engine::HttpFormField::Text("action", std::string(action)),
    };
    // The player's id goes only to a protected address (https, or this machine).
    if (CredentialPolicy::IsProtectedUrl(url))
        form.push_back(engine::HttpFormField::Text("device_key", user ? user->hv_uid : std::string()));
    else
        engine::Debug::LogWarning("[X_PROMO] the promotion log is not https: sent without the device key");
    engine::HttpOptions options;
    options.followRedirects = false;   // a redirect could carry the device key elsewhere
    options.connectTimeout = connectionTimeout;
    options.timeout = timeout;
    engine::Engine::Current().http().PostForm(url, std::move(form), options);
}
