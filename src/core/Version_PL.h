#pragma once
// Build information: version numbers, version text, store variant and the developer flag.
#include <string>

#include "core/Singleton.h"
#include "engine/Application.h"

class Version_PL : public Singleton<Version_PL> {
public:
    // The build's own version: the application's store build number and version text.
    int versionIOS = engine::Application::versionCode();
    int versionAndroid = engine::Application::versionCode();
    std::string versionString = engine::Application::version();
    bool isAmazon = false;
    std::string deviceText = "N/A";
    // The developer build (--dev): set before the first scene, read by every Version_PL made.
    static inline bool developerBuild = false;
    bool isDevVersion = developerBuild;

    const std::string& Device_Text() const { return deviceText; }
    int GetVersion() const { return versionAndroid; }

protected:
    void Start() override;
};
