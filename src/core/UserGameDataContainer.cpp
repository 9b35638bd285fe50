#include "core/UserGameDataContainer.h"

#include <utility>

void UserGameDataToSave::ShareItemList() {
    if (itemListShared_) return;
    itemListShared_ = true;
    userInfo.myItemList = std::move(myItemList);
    myItemList.clear();
}

engine::Json UserGameDataToSave::ToSavedJson() const {
    engine::Json saved = engine::ToJsonValue(*this);
    // Replaces the value in place, so the key keeps its first place.
    saved["myItemList"] = engine::ToJsonValue(userInfo.myItemList);
    return saved;
}
