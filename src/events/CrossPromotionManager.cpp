#include "events/CrossPromotionManager.h"

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Settings.h"

std::string CrossPromotionManager::PromotionHost() {
    std::string host = engine::Settings::Get(kHostSetting);
    while (!host.empty() && host.back() == '/') host.pop_back();
    return host;
}

void CrossPromotionManager::Awake() { engine::DontDestroyOnLoad(gameObject()); }

void CrossPromotionManager::Start() {}

void CrossPromotionManager::callAppInfo(std::string, std::string, std::string, std::string dataForm) {
    dataFormat = std::move(dataForm);
}

void CrossPromotionManager::OnRequestFinished(engine::HttpRequest&) {}
void CrossPromotionManager::jsonParsingForCrossPromotion(std::string_view) {}
void CrossPromotionManager::xmlParsingForCrossPromotion(std::string_view) {}
void CrossPromotionManager::SaveLargeImagefile() {}
void CrossPromotionManager::SaveSmallImagefile() {}
void CrossPromotionManager::OnRequestFinishedLargeImage(std::optional<std::string>) {}
void CrossPromotionManager::OnRequestFinishedSmallImage(std::optional<std::string>) {}

void CrossPromotionManager::CheckStudioCrossPromotion() {
    if (checkStudioCrossPromition) return;
    checkStudioCrossPromition = true;
}

std::optional<std::string> CrossPromotionManager::GetStudioPromotionURL() const {
    if (!greyfenCrossPromotion.urlAOS.empty()) return greyfenCrossPromotion.urlAOS;
    engine::Debug::Log("STUDIO PROMITION URL IS NULL");
    return std::nullopt;
}

bool CrossPromotionManager::CanShowStudioPromotion() const { return false; }

void CrossPromotionManager::SetPromotionTexture(std::string sprite) { texStudioCrossPromotionImage = std::move(sprite); }

void CrossPromotionManager::OnDownLoadImageFailed() { texStudioCrossPromotionImage.clear(); }

bool CrossPromotionManager::OpenServerLink(std::string_view url, std::string_view what) {
    const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (!web) {
        engine::Debug::LogWarning("[X_PROMO] " + std::string(what) + " is not a web link: not opened");
        return false;
    }
    return engine::Application::OpenURL(url);
}
