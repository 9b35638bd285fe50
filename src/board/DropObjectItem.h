#pragma once
// One weighted entry of a column's drop list in the older level form.
#include <cstdint>

#include "core/records/ObjectType.h"

struct DropObjectItem {
    ObjectType dropObjectType;
    std::int16_t dropRate = 0;
};
