#pragma once
// Cross promotion of other games. This holds the studio promotion that the server options
// set; the promotion list, its pictures and the impression log land with the promotion.
#include <string>

#include "core/Singleton.h"

struct StudioCrossPromotionInfo {
    bool enabled = false;   // the studio popup may show
    std::string urlAOS;     // store link used by the popup
    std::string urlAWS;
    std::string urlIOS;
    std::string urlImage;   // the picture
    int level = 50;         // lowest player level for the popup
};

class CrossPromotionManager : public Singleton<CrossPromotionManager> {
public:
    StudioCrossPromotionInfo greyfenCrossPromotion;

protected:
    void Awake() override;
};
