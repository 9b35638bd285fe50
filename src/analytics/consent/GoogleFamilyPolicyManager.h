#pragma once
// The one-time age question of the first start on a device. The typed age is stored with
// the moment of entry; the age grade grows from it with the years since. The prompt waits
// for an answer: it has no close and no back action.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/Component.h"

namespace engine {
class GameObject;
class Text;
} // namespace engine

enum class Enum_AgeGrade { None = 0, Unter13 = 1, Teen = 2, MaturAudience = 3 };

class GoogleFamilyPolicyManager : public engine::Component {
public:
    static constexpr std::string_view kAgeKey = "GFPAgeGrade";
    static constexpr std::string_view kRegDateKey = "GFPAgeGradeRegDate";
    static constexpr std::string_view kServicePath = "/common/gg_family";

    std::string uri;
    std::string studioID;
    std::string appID;
    std::function<void(Enum_AgeGrade)> onResultCallback;

    static GoogleFamilyPolicyManager* Instance();

    // Calls back at once with the stored grade, else after the prompt is answered.
    static void CheckGoogleFamilyPolicy(std::string studioID, std::string appID,
                                        std::function<void(Enum_AgeGrade)> onReuslt);
    static Enum_AgeGrade GetSavedAgeGrade();
    static bool IsOver13Age();
    static Enum_AgeGrade GetAgeGrade(int age);
    static bool NeedToShowFamilyPolicyPopup() { return true; }

    // Local date and time as 100-ns ticks since 0001-01-01, the top bit marking local time.
    static std::uint64_t PackLocalTime(std::int64_t localSecondsSinceEpoch);
    static std::int64_t UnpackLocalTime(std::uint64_t packed);

    static GoogleFamilyPolicyManager* CreateInstance();
    void SetInitialValue(std::string studio, std::string app);
    void CreatePopup();
    void OnAgePopupCallback(int age);
};

// The prompt: an age field taking at most three digits, the accept button (shown once
// something is typed), and the privacy and terms pages.
class GoogleFamilyPolicyPopup : public engine::Component {
public:
    static constexpr std::string_view kTemplateName = "GoogleFamilyPolicyPopup";
    static constexpr std::size_t kMaxDigits = 3;

    engine::Text* ageInput = nullptr;
    engine::GameObject* goAcceptButton = nullptr;
    std::string InputAge;
    std::function<void(int)> onCloseCallBack;

    static void BuildTemplate(engine::GameObject& root);

    // Takes a typed character: digits only, at most kMaxDigits of them.
    void TypeCharacter(char c);
    void Backspace();
    void OnAgeInputEnded(const std::string& str);
    void OnClickAccept();
    void OnClickPrivatePolicy();
    void OnClickTermsOfService();

protected:
    void Update() override;

private:
    std::string editing_;
};
