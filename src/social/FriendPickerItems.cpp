/*
 * Builds the row templates of the friend pickers and fills a row object with a friend's data.
 * RegisterTemplate stores a builder that adds the row component, lays out its parts through
 * BuildRow and listens to the tick box; SetItem later binds such a row and can rebind it to
 * another friend. A change of the mark then goes from the toggle's listener through Report to the
 * callback that SetItem stored.
 */
#include "social/FriendPickerItems.h"

#include "core/popup/PopupLayout.h"
#include "engine/Templates.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

constexpr float kRowWidth = 560.f;
// The same 96 as FriendPicker::ItemHeightSize, which is a separate constant, so change both
// together.
constexpr float kRowHeight = 96.f;

engine::GameObject* Picture(engine::GameObject& parent, std::string name, std::string sprite, engine::Vector2 position,
                            engine::Vector2 size) {
    return PopupLayout::AddImage(parent, std::move(name), std::move(sprite), position, size)->gameObject();
}

} // namespace

// Rebinding must overwrite whatever the previous friend left, since the picker reuses a small set
// of row objects. A missing text or picture part is skipped and the rest of the row is still
// bound.
void FriendPickerItem::SetItem(const FB_Friends_Data& fbFriensData, ToggleEvent onValueChanged,
                               bool defaultToggleValue, int type) {
    messageType = type;
    ApplyType(type);
    if (engine::Text* name = TextName.get()) name->text = fbFriensData.name;
    userID = fbFriensData.id;
    eventToogle = std::move(onValueChanged);
    SetCheckedWithoutNotify(defaultToggleValue);
    engine::Image* picture = ImageProfile.get();
    if (!picture) return;
    // The stock picture goes on first, so a reused row does not keep the previous friend's photo
    // while the new one is on its way. It also stays when there is no FacebookManager.
    picture->sprite = NetworkManager::DefaultPicture();
    if (FacebookManager* social = FacebookManager::Instance())
        social->ReserveDownloadProfileImage(fbFriensData.id, fbFriensData.picture.data.url, picture);
}

bool FriendPickerItem::IsChecked() const {
    const engine::Toggle* mark = toggleCheck.get();
    return mark && mark->isOn();
}

void FriendPickerItem::SetCheckedWithoutNotify(bool on) {
    if (engine::Toggle* mark = toggleCheck.get()) mark->SetIsOnWithoutNotify(on);
}

// With no NetworkManager instance there is no wait to respect, so the report goes through.
void FriendPickerItem::Report(bool toggle) const {
    if (const NetworkManager* network = NetworkManager::Instance(); network && network->isNetWorking) return;
    if (eventToogle) eventToogle(userID, toggle);
}

// Types other than 0 and 1 leave the button as it was, so a row does not regain a hidden button by
// being rebound.
void FriendPickerItem::ApplyType(int type) {
    if (type == 0 || type == 1) engine::SetActive(ButtonObj, false);
}

void FriendPickerItem::BuildRow(engine::GameObject& root, FriendPickerItem& row) {
    root.transform().rectData().sizeDelta = {kRowWidth, kRowHeight};
    Picture(root, "Frame", "friend_row_frame", {0.f, 0.f}, {kRowWidth, kRowHeight - 4.f});
    row.ImageProfile = Picture(root, "ImageProfile", "", {-220.f, 0.f}, {76.f, 76.f})->GetComponent<engine::Image>();
    engine::Text* name = PopupLayout::AddText(root, "TextName", "", {-20.f, 0.f}, {300.f, 50.f}, 30);
    name->alignment = engine::TextAnchor::MiddleLeft;
    name->color = engine::Color::FromBytes(34, 43, 66); // dark on the light row frame
    row.TextName = name;
    row.ButtonObj = Picture(root, "ButtonObj", "btn_send_small", {150.f, 0.f}, {110.f, 64.f});

    row.toggleCheck = BuildTickBox(root, "toggleCheck", {230.f, 0.f});
}

engine::Toggle* FriendPickerItem::BuildTickBox(engine::GameObject& parent, std::string name, engine::Vector2 position) {
    engine::GameObject* box = PopupLayout::Place(parent, std::move(name), position, {64.f, 64.f});
    auto* boxImage = box->AddComponent<engine::Image>();
    boxImage->sprite = "toggle_box";
    auto* mark = box->AddComponent<engine::Toggle>();
    mark->targetGraphic = boxImage;
    engine::GameObject* tick = PopupLayout::Place(*box, "Checkmark", {0.f, 0.f}, {52.f, 52.f});
    auto* tickImage = tick->AddComponent<engine::Image>();
    tickImage->sprite = "icon_check";
    // The tick lies over the box (52 inside 64) and must not take the touch, which belongs to the
    // box image, the toggle's target.
    tickImage->raycastTarget = false;
    mark->graphic = tickImage;
    mark->SetIsOnWithoutNotify(true);
    return mark;
}

// Takes the state from the toggle, not from the event's argument, so it relies on the mark having
// changed before the listener runs.
void SendLifeItem::OnClick() { Report(IsChecked()); }

void SendLifeItem::RegisterTemplate() {
    // A second call keeps the first registration, so callers need not track whether the template
    // exists.
    if (engine::Templates::Has(kTemplate)) return;
    engine::Templates::Register(kTemplate, [](engine::GameObject& root) {
        auto* row = root.AddComponent<SendLifeItem>();
        BuildRow(root, *row);
        // The listener holds a Ref and tests it, so a change that arrives after the row is gone
        // does nothing.
        if (engine::Toggle* mark = row->toggleCheck.get())
            mark->onValueChanged.AddListener([ref = engine::Ref<SendLifeItem>(row)](bool) {
                if (SendLifeItem* live = ref.get()) live->OnClick();
            });
    });
}

void InviteListItem::OnValueChanged(bool toggle) { Report(toggle); }

// The button and both icons share the spot at x 150. The base call hides the button, then type 1
// shows the heart and type 0 leaves the spot empty.
void InviteListItem::ApplyType(int type) {
    FriendPickerItem::ApplyType(type);
    if (type != 0 && type != 1) return;
    engine::SetActive(InviteIcon, false);
    engine::SetActive(HeartIcon, type == 1);
}

void InviteListItem::RegisterTemplate() {
    if (engine::Templates::Has(kTemplate)) return;
    engine::Templates::Register(kTemplate, [](engine::GameObject& root) {
        auto* row = root.AddComponent<InviteListItem>();
        BuildRow(root, *row);
        row->InviteIcon = Picture(root, "InviteIcon", "icon_invite", {150.f, 0.f}, {56.f, 56.f});
        row->HeartIcon = Picture(root, "HeartIcon", "icon_heart", {150.f, 0.f}, {56.f, 50.f});
        if (engine::Toggle* mark = row->toggleCheck.get())
            mark->onValueChanged.AddListener([ref = engine::Ref<InviteListItem>(row)](bool on) {
                if (InviteListItem* live = ref.get()) live->OnValueChanged(on);
            });
    });
}
