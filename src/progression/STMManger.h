#pragma once
// The mascot's daily mission. This holds the settings the server options tune; the
// mission's state machine, its data and its commands land with the mission.
#include "engine/Component.h"

class STMManger : public engine::Component {
public:
    static inline int StartLevel = 26;         // lowest player level for a mission
    static inline int Show_SuccessCount = 2;   // cleared levels that start a mission
    static inline int Show_FailCount = 1;      // failed levels that start a mission
    static inline int MaxLevelGap = 45;        // no mission this close to the highest level

    // The settings back to their defaults, for tests.
    static void ResetForTest();
};
