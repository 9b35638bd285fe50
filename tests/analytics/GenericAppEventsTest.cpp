// The event hub and the module base.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analytics/pipeline/GenericAppEvents.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "support/EngineHarness.h"

namespace {

using AppEvents::AppEventModule;
using AppEvents::EventParameters;
using AppEvents::EventValue;
using AppEvents::GenericAppEvents;

// Writes each call it hears as "tag: call" into a list owned by the test. Two modules share one
// list, so it shows the order between them as well as within each.
class RecordingModule final : public AppEventModule {
public:
    RecordingModule(std::string tag, std::vector<std::string>& calls) : tag_(std::move(tag)), calls_(calls) {}

    void Log(std::string_view eventName, std::optional<float> valueToSum, const EventParameters& parameters) override {
        // The address is kept, not a copy, so a test can check that modules received the very same
        // dictionary.
        lastParameters = &parameters;
        // std::to_string prints a float with six decimals, which is why a value of 2 is expected
        // as "2.000000".
        Note("Log " + std::string(eventName) + (valueToSum ? " " + std::to_string(*valueToSum) : ""));
    }
    void SetUserAttribute(std::string_view attribute, const EventValue&) override {
        Note("attribute " + std::string(attribute));
    }
    void SetUserID(const EventValue&) override { Note("user id"); }
    void OnAppLaunched() override { Note("launched"); }
    void OnAppActivated() override { Note("activated"); }
    void OnAppDeactivated() override { Note("deactivated"); }
    void OnAppQuitted() override { Note("quit"); }

    const EventParameters* lastParameters = nullptr;

private:
    void Note(std::string call) { calls_.push_back(tag_ + ": " + std::move(call)); }
    std::string tag_;
    std::vector<std::string>& calls_;
};

using Calls = std::vector<std::string>;

// AddModule calls the new module's launch and activation hooks at once, so a module added late
// still gets them before its first event. After that the hub passes each call to every module, in
// the order they were added, before it takes the next call.
TEST(GenericAppEventsTest, ModulesHearLaunchAndActivationFirstThenEverythingInOrder) {
    testing_support::EngineHarness h;
    Calls calls;
    GenericAppEvents::Log("before any module", std::nullopt, {}); // reaches nobody, kept nowhere
    // The hub takes ownership and hands back a base pointer. The cast holds because the object was
    // created as a RecordingModule on the same line.
    auto* a = static_cast<RecordingModule*>(GenericAppEvents::AddModule(std::make_unique<RecordingModule>("a", calls)));
    auto* b = static_cast<RecordingModule*>(GenericAppEvents::AddModule(std::make_unique<RecordingModule>("b", calls)));
    EXPECT_EQ(calls, (Calls{"a: launched", "a: activated", "b: launched", "b: activated"}));

    calls.clear();
    const EventParameters parameters{{"LEVEL", 4}};
    GenericAppEvents::Log("LEVEL_STARTED", 2.f, parameters);
    GenericAppEvents::SetUserAttribute("AB_GROUP", std::string("B"));
    GenericAppEvents::SetUserID(std::string("uid"));
    EXPECT_EQ(calls, (Calls{"a: Log LEVEL_STARTED 2.000000", "b: Log LEVEL_STARTED 2.000000", "a: attribute AB_GROUP",
                            "b: attribute AB_GROUP", "a: user id", "b: user id"}));
    EXPECT_EQ(a->lastParameters, &parameters); // one dictionary for all
    EXPECT_EQ(b->lastParameters, &parameters);

    calls.clear();
    h.engine().NotifyPause(true);
    h.engine().NotifyPause(false);
    h.engine().Quit();
    // The order is call by call, not module by module: both modules hear the deactivation before
    // either hears the activation.
    EXPECT_EQ(calls, (Calls{"a: deactivated", "b: deactivated", "a: activated", "b: activated", "a: quit", "b: quit"}));
}

// The hub and its module list must outlive a scene load, and a second hub component is logged and
// removed, leaving the first in charge.
TEST(GenericAppEventsTest, OneHubSurvivesSceneLoadsAndASecondOneIsRefused) {
    testing_support::EngineHarness h;
    Calls calls;
    GenericAppEvents* hub = GenericAppEvents::getInstance();
    GenericAppEvents::AddModule(std::make_unique<RecordingModule>("a", calls));
    h.LoadScene("Lobby", [](engine::Scene&) { engine::GameObject::Create("LobbyRoot"); });
    EXPECT_EQ(GenericAppEvents::getInstance(), hub);
    ASSERT_NE(h.Find("Generic App Events"), nullptr);

    engine::GameObject::Create("Stray")->AddComponent<GenericAppEvents>();
    EXPECT_TRUE(engine::Debug::HasLine("You cannot have more than one instance of GeneralAppEvents."));
    // The count comes after a frame, so that a removal put off to the end of the frame has taken
    // place.
    h.StepFrame();
    EXPECT_EQ(engine::FindObjectsOfType<GenericAppEvents>().size(), 1u);

    calls.clear();
    h.engine().NotifyPause(true);
    // One line, not two and not none: the first hub still relays the pause, and its module is
    // registered once.
    EXPECT_EQ(calls, (Calls{"a: deactivated"}));
}

// A dictionary without nulls comes back as the same pointer, so the usual case costs no copy, and
// a null pointer stays null. Otherwise a filtered copy is returned and the caller's dictionary
// keeps its three entries.
TEST(GenericAppEventsTest, SanitizeReturnsTheSameDictionaryUnlessItHoldsNulls) {
    testing_support::EngineHarness h;
    Calls calls;
    RecordingModule module("m", calls);
    auto clean = std::make_shared<const EventParameters>(EventParameters{{"a", 1}, {"b", std::string("x")}});
    EXPECT_EQ(module.SanitizeParameters(clean), clean);
    EXPECT_EQ(module.SanitizeParameters(nullptr), nullptr);

    // std::monostate is the null value here, so "gone" is the entry that must be dropped.
    auto withNull =
        std::make_shared<const EventParameters>(EventParameters{{"a", 1}, {"gone", std::monostate{}}, {"c", 2.5}});
    auto sanitized = module.SanitizeParameters(withNull);
    EXPECT_NE(sanitized, withNull);
    EXPECT_EQ(*sanitized, (EventParameters{{"a", 1}, {"c", 2.5}}));
    EXPECT_EQ(withNull->size(), 3u);
}

// The dictionary is ordered by key, not by insertion, so a cap of 2 on c, a, b keeps a and b. A
// cap equal to the size returns the same pointer, and 0 gives an empty dictionary, not a null one.
TEST(GenericAppEventsTest, CapKeepsTheFirstEntriesInKeyOrder) {
    testing_support::EngineHarness h;
    Calls calls;
    RecordingModule module("m", calls);
    auto parameters = std::make_shared<const EventParameters>(EventParameters{{"c", 3}, {"a", 1}, {"b", 2}});
    EXPECT_EQ(module.CapParameters(parameters, 3), parameters);
    EXPECT_EQ(*module.CapParameters(parameters, 2), (EventParameters{{"a", 1}, {"b", 2}}));
    EXPECT_TRUE(module.CapParameters(parameters, 0)->empty());
}

} // namespace
