#pragma once
// One goal of the level being played: which piece to collect, how many, and its icon.
#include <cstdint>
#include <string>

#include "core/records/ObjectType.h"

struct CollectObject {
    ObjectType collectObjectType;
    std::int16_t collectCount = 0;
    std::string sprite;   // sprite name of the goal icon
};
