#pragma once
// The player's marker on the level map and the treasure map: the player's photo, league
// badge, and the hats and hat effects of the one-clear streak. The maps spawn it from the
// stage pool, set uidString and call it; a respawned marker keeps what it showed last.
#include <array>
#include <string>
#include <vector>

#include "core/Singleton.h"

namespace engine {
class GameObject;
class Image;
} // namespace engine

class UserPicture : public Singleton<UserPicture> {
public:
    engine::Ref<engine::Image> userPic;
    engine::Ref<engine::GameObject> TreasureIcon;
    std::string uidString;
    std::array<engine::Ref<engine::GameObject>, 4> leagueObj;   // league types 1..4
    bool isFirstInit = true;
    engine::Ref<engine::GameObject> goPivotHatImage;
    std::vector<engine::Ref<engine::GameObject>> aryHatImages;   // i: streak step i + 1
    engine::Ref<engine::GameObject> goPivotHatFX;
    std::vector<engine::Ref<engine::GameObject>> aryHatFXs;

    void SetUserImage();
    void SetPhoto(const std::string& texture);
    void SetActiveHatImage(int step);
    // With a step, the streak's sound plays on the next frame.
    void SetActiveHatFX(int step);
    void SetActiveHitImagePivot(bool bActive);
    void SetActiveHitFXPivot(bool bActive);
};

// The badge of league type 1..4 (index type - 1); every badge hidden first.
void ShowLeagueBadge(std::array<engine::Ref<engine::GameObject>, 4>& badges, int leagueType);
