#pragma once
// Build information: version numbers, version text, store variant and the developer flag.
#include <string>

#include "core/Singleton.h"

class Version_PL : public Singleton<Version_PL> {
public:
    int versionIOS = 0;
    int versionAndroid = 0;
    std::string versionString;
    bool isAmazon = false;
    std::string deviceText = "N/A";
    bool isDevVersion = false;

    const std::string& Device_Text() const { return deviceText; }
    int GetVersion() const { return versionAndroid; }

protected:
    void Start() override;
};
