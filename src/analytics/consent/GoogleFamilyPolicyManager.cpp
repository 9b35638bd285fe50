/*
 * Asks for the player's age once, keeps the answer in the device store and turns it into an age
 * grade. CheckGoogleFamilyPolicy either answers from the store or gives a manager the callback and
 * opens the prompt. The prompt gathers digits and passes the accepted number back through
 * onCloseCallBack to the manager, which saves it and then calls the caller. Later grades are
 * worked out from the two stored entries alone.
 */
#include "analytics/consent/GoogleFamilyPolicyManager.h"

#include <charconv>
#include <limits>

#include "analytics/consent/PolicyPages.h"
#include "core/popup/PopupLayout.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/KeyValueStore.h"
#include "engine/Renderers.h"
#include "engine/Templates.h"
#include "engine/Time.h"

namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;
// Seconds from 0001-01-01 to 1970-01-01.
constexpr std::int64_t kEpochOffsetSeconds = 62'135'596'800;
constexpr std::uint64_t kTicksPerSecond = 10'000'000;
// A present-day tick count is about 6.4e17, far below 2^63, so the top bit is free to carry the
// mark without touching the time.
constexpr std::uint64_t kLocalKindBit = 1ull << 63;
constexpr int kPromptSortingOrder = 900;

// The whole text must be one number: from_chars reports empty or too large input as an error, and
// the end check refuses leftovers such as "1a". A minus sign is accepted by from_chars, hence the
// test for negatives. Leading zeros pass, so "007" gives 7.
std::optional<int> ReadAge(std::string_view text) {
    int age = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), age);
    if (error != std::errc{} || end != text.data() + text.size() || age < 0) return std::nullopt;
    return age;
}

} // namespace

// ---- manager ----

GoogleFamilyPolicyManager* GoogleFamilyPolicyManager::Instance() {
    const auto found = engine::FindObjectsOfType<GoogleFamilyPolicyManager>();
    return found.empty() ? nullptr : found.front();
}

void GoogleFamilyPolicyManager::CheckGoogleFamilyPolicy(std::string studio, std::string app,
                                                        std::function<void(Enum_AgeGrade)> onReuslt) {
    // The key alone decides whether the question was answered. On this path the callback runs
    // before the function returns; an empty callback is allowed.
    if (engine::Prefs::HasKey(kAgeKey)) {
        if (onReuslt) onReuslt(GetSavedAgeGrade());
        return;
    }
    GoogleFamilyPolicyManager* manager = CreateInstance();
    manager->onResultCallback = std::move(onReuslt);
    manager->SetInitialValue(std::move(studio), std::move(app));
    manager->CreatePopup();
}

GoogleFamilyPolicyManager* GoogleFamilyPolicyManager::CreateInstance() {
    if (GoogleFamilyPolicyManager* found = Instance()) return found;
    return engine::GameObject::Create("_GoogleFamilyPolicyManager")->AddComponent<GoogleFamilyPolicyManager>();
}

void GoogleFamilyPolicyManager::SetInitialValue(std::string studio, std::string app) {
    studioID = std::move(studio);
    appID = std::move(app);
    uri = std::string(kServicePath);
}

void GoogleFamilyPolicyManager::CreatePopup() {
    if (!engine::Templates::Has(GoogleFamilyPolicyPopup::kTemplateName))
        engine::Templates::Register(std::string(GoogleFamilyPolicyPopup::kTemplateName),
                                    &GoogleFamilyPolicyPopup::BuildTemplate);
    engine::GameObject* object = engine::Templates::Instantiate(GoogleFamilyPolicyPopup::kTemplateName);
    auto* popup = object ? object->GetComponent<GoogleFamilyPolicyPopup>() : nullptr;
    // Without a prompt nothing is stored and the callback is not run, so the next check asks
    // again.
    if (!popup) {
        engine::Debug::LogError("[GFP] the age prompt could not be made");
        return;
    }
    // The prompt is a separate object and could be answered after the manager is gone, so it holds
    // a Ref and checks it; the age is then dropped.
    popup->onCloseCallBack = [manager = engine::Ref<GoogleFamilyPolicyManager>(this)](int age) {
        if (GoogleFamilyPolicyManager* live = manager.get()) live->OnAgePopupCallback(age);
    };
}

// Both entries are written before the callback runs, so a caller that reads the saved grade from
// inside it already finds the new answer. kAgeKey holds the typed age itself, not the grade.
void GoogleFamilyPolicyManager::OnAgePopupCallback(int age) {
    engine::Prefs::SetInt(kAgeKey, age);
    const Enum_AgeGrade grade = GetAgeGrade(age);
    engine::Prefs::SetString(kRegDateKey, std::to_string(PackLocalTime(engine::Time::LocalNowSeconds())));
    if (onResultCallback) onResultCallback(grade);
}

// 12 and below is Unter13, 13 to 15 is Teen, 16 and up is MaturAudience. GetSavedAgeGrade repeats
// these bounds on the grown age, so the two must change together.
Enum_AgeGrade GoogleFamilyPolicyManager::GetAgeGrade(int age) {
    if (age > 12) return age > 15 ? Enum_AgeGrade::MaturAudience : Enum_AgeGrade::Teen;
    return Enum_AgeGrade::Unter13;
}

Enum_AgeGrade GoogleFamilyPolicyManager::GetSavedAgeGrade() {
    if (!engine::Prefs::HasKey(kAgeKey)) return Enum_AgeGrade::None;
    std::int64_t age = engine::Prefs::GetInt(kAgeKey, 0);
    const std::string stored = engine::Prefs::GetString(kRegDateKey);
    std::uint64_t packed = 0;
    // A date that does not parse as a whole is ignored, and the grade then rests on the typed age.
    const auto [end, error] = std::from_chars(stored.data(), stored.data() + stored.size(), packed);
    if (error == std::errc{} && end == stored.data() + stored.size()) {
        // Years are full blocks of 365 days, without leap days. An age of 12 stored 400 days ago
        // gives 400 / 365 = 1, so 13 and Teen; after 364 days it is still 12. A clock set back
        // before the entry adds nothing.
        const std::int64_t days = (engine::Time::LocalNowSeconds() - UnpackLocalTime(packed)) / kSecondsPerDay;
        if (days > 0) age += days / 365;
    }
    if (age <= 12) return Enum_AgeGrade::Unter13;
    if (age <= 15) return Enum_AgeGrade::Teen;
    return Enum_AgeGrade::MaturAudience;
}

bool GoogleFamilyPolicyManager::IsOver13Age() { return engine::Prefs::GetInt(kAgeKey, 0) > 12; }

// Times before year 1 are clamped to 0, since a negative count cast to unsigned would fill the top
// bits. The 1970 epoch, input 0, gives 621355968000000000 ticks before the mark is added.
std::uint64_t GoogleFamilyPolicyManager::PackLocalTime(std::int64_t localSecondsSinceEpoch) {
    const std::int64_t seconds = localSecondsSinceEpoch + kEpochOffsetSeconds;
    return (static_cast<std::uint64_t>(seconds < 0 ? 0 : seconds) * kTicksPerSecond) | kLocalKindBit;
}

// The mark is cleared before the division, or it would count as time. Packed values hold whole
// seconds, so unpacking returns the same second.
std::int64_t GoogleFamilyPolicyManager::UnpackLocalTime(std::uint64_t packed) {
    return static_cast<std::int64_t>((packed & ~kLocalKindBit) / kTicksPerSecond) - kEpochOffsetSeconds;
}

// ---- prompt ----

void GoogleFamilyPolicyPopup::BuildTemplate(engine::GameObject& root) {
    // Its own screen canvas over everything, so it needs no scene's popup root.
    PopupLayout::Stretch(root);
    root.AddComponent<engine::Canvas>()->sortingOrder = kPromptSortingOrder;
    auto* popup = root.AddComponent<GoogleFamilyPolicyPopup>();
    engine::GameObject* shade = engine::GameObject::CreateUI("Blocker", &root);
    PopupLayout::Stretch(*shade);
    shade->AddComponent<engine::Image>()->sprite = "popup_blocker";

    engine::GameObject* body = engine::GameObject::CreateUI("MainBG", &root);
    body->transform().rectData().sizeDelta = {640.f, 620.f};
    body->AddComponent<engine::Image>()->sprite = "popup_bg";
    PopupLayout::AddLocaleText(*body, "Title", "Popup_Title_Age", {0.f, 230.f}, {560.f, 70.f}, 40);
    PopupLayout::AddLocaleText(*body, "Message", "Popup_Description_Age", {0.f, 130.f}, {560.f, 110.f}, 28);
    engine::GameObject* field = engine::GameObject::CreateUI("AgeField", body);
    field->transform().rectData().anchoredPosition = {0.f, 20.f};
    field->transform().rectData().sizeDelta = {260.f, 90.f};
    field->AddComponent<engine::Image>()->sprite = "age_field";
    popup->ageInput = PopupLayout::AddText(*field, "AgeText", "", {0.f, 0.f}, {240.f, 80.f}, 44);
    popup->ageInput->color = engine::Color(0.12f, 0.15f, 0.25f);
    popup->goAcceptButton = PopupLayout::AddButton(*body, "AcceptButton", "btn_ok", {0.f, -110.f}, {260.f, 90.f},
                                                   *popup, &GoogleFamilyPolicyPopup::OnClickAccept)
                                ->gameObject();
    PopupLayout::AddLocaleText(*popup->goAcceptButton, "Label", "Popup_Button_Accept", {0.f, 0.f}, {240.f, 80.f}, 32);
    popup->goAcceptButton->SetActive(false);
    engine::GameObject* privacy = PopupLayout::AddButton(*body, "PrivacyButton", "btn_link", {-150.f, -230.f},
                                                         {260.f, 60.f}, *popup,
                                                         &GoogleFamilyPolicyPopup::OnClickPrivatePolicy)
                                      ->gameObject();
    PopupLayout::AddLocaleText(*privacy, "Label", "Popup_Button_Privacy", {0.f, 0.f}, {250.f, 56.f}, 22);
    engine::GameObject* terms = PopupLayout::AddButton(*body, "TermsButton", "btn_link", {150.f, -230.f},
                                                       {260.f, 60.f}, *popup,
                                                       &GoogleFamilyPolicyPopup::OnClickTermsOfService)
                                    ->gameObject();
    PopupLayout::AddLocaleText(*terms, "Label", "Popup_Button_Terms", {0.f, 0.f}, {250.f, 56.f}, 22);
    // The prompt has to survive a scene change, as it stays until an age is accepted.
    engine::DontDestroyOnLoad(&root);
}

void GoogleFamilyPolicyPopup::Update() {
    using engine::Input;
    using engine::KeyCode;
    for (int digit = 0; digit <= 9; ++digit) {
        const auto key = static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + digit);
        if (Input::GetKeyDown(key)) TypeCharacter(static_cast<char>('0' + digit));
    }
    if (Input::GetKeyDown(KeyCode::Backspace)) Backspace();
    // Handled after the digits, so a digit and Return pressed in the same frame are accepted
    // together.
    if (Input::GetKeyDown(KeyCode::Return)) OnClickAccept();
}

void GoogleFamilyPolicyPopup::TypeCharacter(char c) {
    if (c < '0' || c > '9' || editing_.size() >= kMaxDigits) return;
    editing_.push_back(c);
    OnAgeInputEnded(editing_);
}

void GoogleFamilyPolicyPopup::Backspace() {
    if (editing_.empty()) return;
    editing_.pop_back();
    OnAgeInputEnded(editing_);
}

void GoogleFamilyPolicyPopup::OnAgeInputEnded(const std::string& str) {
    engine::Debug::Log("OnAgeInputEnded : " + str);
    // str may be editing_ itself, as both typing methods pass it; substr builds a new string
    // before the assignment. A longer text from another caller is cut only in editing_, while
    // InputAge keeps it whole for OnClickAccept to refuse.
    editing_ = str.substr(0, std::min(str.size(), kMaxDigits));
    InputAge = str;
    if (ageInput) ageInput->text = InputAge;
    if (goAcceptButton) goAcceptButton->SetActive(!InputAge.empty());
}

void GoogleFamilyPolicyPopup::OnClickAccept() {
    if (InputAge.empty()) return;
    // At most three digits: a longer or non-digit text is no age and keeps the prompt open.
    const std::optional<int> age = InputAge.size() <= kMaxDigits ? ReadAge(InputAge) : std::nullopt;
    if (!age) {
        engine::Debug::LogWarning("[GFP] not an age: " + InputAge);
        return;
    }
    engine::Debug::Log("[GFP] accepted age " + InputAge);
    // The age is handed over while the prompt still exists; destroying comes last, since this
    // component and its callback go with the object.
    if (onCloseCallBack) onCloseCallBack(*age);
    engine::Destroy(gameObject());
}

void GoogleFamilyPolicyPopup::OnClickPrivatePolicy() { PolicyPages::Open(PolicyPages::PrivacyPolicyUrl()); }

void GoogleFamilyPolicyPopup::OnClickTermsOfService() { PolicyPages::Open(PolicyPages::TermsOfServiceUrl()); }
