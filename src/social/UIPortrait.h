#pragma once
// A portrait widget for list rows: bound to one social id at a time, it shows the photo
// from the memory cache, else the stored file, else a download, and updates itself when the
// photo arrives.
#include <cstdint>
#include <string>

#include "engine/Component.h"

namespace engine {
class Image;
}

class UIPortrait : public engine::Component {
public:
    engine::Ref<engine::Image> imgPortrait;
    std::string defaultPortrait;   // this widget's own default; empty: the shared one
    std::string fb_uid;

    void Initialize(const std::string& newFBUID);
    void OnPortraitReady(const std::string& fbuid);
    void SetPortrait(const std::string& tex);
    void SetDefaultPortrait();
    void UnsubPortraitReady();

protected:
    void OnDestroy() override;

private:
    std::uint64_t readyHandle_ = 0;
};
