#pragma once
// A friend's marker on the level map: the friend's photo and league badge, or a stock
// picture for a computer ranker. Untouched while the player is logged out.
#include <array>
#include <string>

#include "core/Singleton.h"

namespace engine {
class GameObject;
class Image;
} // namespace engine

class FriendsPicture : public Singleton<FriendsPicture> {
public:
    engine::Ref<engine::Image> userPic;
    std::string uidString;
    int leagIdx = 0;   // given by the spawner; nothing reads it
    std::array<engine::Ref<engine::GameObject>, 4> leagueObj;

    void SetUserImage();
    void SetPhoto(const std::string& texture);
    // Stock pictures 1..3 of ImageManager::DummyImage for idx 0..2.
    void SetNPCImage(int idx);
};
