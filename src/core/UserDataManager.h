#pragma once
// An early home of the game's start data, left empty; nothing calls it.
#include <string>
#include <string_view>

#include "core/Singleton.h"

class UserDataManager : public Singleton<UserDataManager> {
public:
    void SetDummyData() {}
    void SetInitialData(std::string_view /*jsonString*/) {}
    std::string GetInitialData() const { return {}; }
};
