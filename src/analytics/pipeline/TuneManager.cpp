#include "analytics/pipeline/TuneManager.h"

#include "engine/GameObject.h"
#include "engine/Settings.h"
#include "platform/InstallAttribution.h"

void TuneManager::Awake() { engine::DontDestroyOnLoad(gameObject()); }

void TuneManager::Start() {
    // Our attribution stand-in answers its conversion data when asked, so no callback
    // receiver object is needed.
    using platform::InstallAttribution;
    InstallAttribution::Current().Init(engine::Settings::Get(InstallAttribution::kDevKeySetting), kAppId);
}
