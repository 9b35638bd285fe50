#pragma once
// Starts the install-attribution SDK on its first frame, with the deployment's developer
// key (a setting, never logged) and the app id. The SDK's conversion data is read by the
// analytics facade.
#include <string_view>

#include "core/Singleton.h"

class TuneManager : public Singleton<TuneManager> {
public:
    static constexpr std::string_view kAppId = "com.halvind.dorvane2";

protected:
    void Awake() override;
    void Start() override;
};
