#pragma once
// The rows of the friend pickers: a friend's name, picture and check mark. SendLifeItem is
// the send-lives picker's row, InviteListItem the ask-lives and invite pickers' (with the
// invite and heart icons). A row reports the player's change of its mark to the picker; a
// mark set from code (binding) reports nothing.
#include <functional>
#include <string>

#include "core/records/SocialRecords.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "engine/UIControls.h"

class FriendPickerItem : public engine::Component {
public:
    using ToggleEvent = std::function<void(const std::string& userID, bool toggle)>;

    engine::Ref<engine::Text> TextName;
    engine::Ref<engine::Image> ImageProfile;
    engine::Ref<engine::Toggle> toggleCheck;
    engine::Ref<engine::GameObject> ButtonObj;   // the row's own send button; never shown by the pickers
    std::string userID;
    ToggleEvent eventToogle;
    int messageType = 0;

    // Binds the row to a friend: the type's visibility rule, the name, the id, the callback,
    // the mark (without a report) and the picture (device copy or one download at a time).
    void SetItem(const FB_Friends_Data& fbFriensData, ToggleEvent onValueChanged, bool defaultToggleValue, int type);
    // The mark as the player left it.
    bool IsChecked() const;
    void SetCheckedWithoutNotify(bool on);

    // A tick box (ticked) under `parent`: the rows' marks and the pickers' select-all mark.
    static engine::Toggle* BuildTickBox(engine::GameObject& parent, std::string name, engine::Vector2 position);

protected:
    // Reports (userID, toggle), except while a network wait shows or without a callback.
    void Report(bool toggle) const;
    virtual void ApplyType(int type);
    static void BuildRow(engine::GameObject& root, FriendPickerItem& row);
};

class SendLifeItem final : public FriendPickerItem {
public:
    static constexpr const char* kTemplate = "SendLifeItem";
    // Wired to the row's mark: reports the mark's state.
    void OnClick();
    static void RegisterTemplate();
};

class InviteListItem final : public FriendPickerItem {
public:
    static constexpr const char* kTemplate = "InviteListItem";
    engine::Ref<engine::GameObject> InviteIcon;
    engine::Ref<engine::GameObject> HeartIcon;
    // Wired to the row's mark.
    void OnValueChanged(bool toggle);
    static void RegisterTemplate();

protected:
    void ApplyType(int type) override;
};
