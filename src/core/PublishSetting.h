#pragma once
// Build-time logging switches, kept on a scene object.
#include "core/Singleton.h"

class PublishSetting : public Singleton<PublishSetting> {
public:
    bool IsLog = false;       // the informational lines of Singleton<T>::Instance
    bool IsTestLogic = false;
};
