/*
 * Checks how a singleton is found, created and forgotten. Instance() looks for a live component,
 * creates one if there is none, and returns nothing once the application has quit. The popup
 * variant is instead looked up in the scene and hides its child switch on waking. Singleton state
 * outlives a single test, so the fixture resets it before and after each one.
 */
#include <gtest/gtest.h>

#include "core/PublishSetting.h"
#include "core/Singleton.h"
#include "engine/Debug.h"
#include "support/EngineHarness.h"

using engine::Debug;
using engine::GameObject;
using testing_support::EngineHarness;

namespace {

class TestManager : public Singleton<TestManager> {
public:
    int value = 0;
};

// Counts the quit notice and then passes it on to the base class. The base call must stay, since
// the quit test expects Instance() to return nothing afterwards.
class QuitAware : public Singleton<QuitAware> {
public:
    int quitCalls = 0;
    void MarkApplicationQuitting() override {
        ++quitCalls;
        Singleton<QuitAware>::MarkApplicationQuitting();
    }
};

class TestPopup : public PopupSingleton<TestPopup> {};

class SingletonTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSingletonsForTest(); }
    void TearDown() override { ResetSingletonsForTest(); }
    EngineHarness h;
};

TEST_F(SingletonTest, MissingManagerIsCreatedOnceUnderItsClassName) {
    TestManager* first = TestManager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject()->name(), "(singleton) TestManager");
    EXPECT_EQ(TestManager::Instance(), first);
    EXPECT_EQ(engine::FindObjectsOfType<TestManager>().size(), 1u);
}

TEST_F(SingletonTest, DuplicatesAreReportedOnceAndOneIsUsed) {
    auto* a = GameObject::Create("A")->AddComponent<TestManager>();
    auto* b = GameObject::Create("B")->AddComponent<TestManager>();
    TestManager* got = TestManager::Instance();
    EXPECT_TRUE(got == a || got == b);
    EXPECT_TRUE(Debug::HasLine("there should never be more than 1 singleton"));
    // Emptying the captured log means the next check sees only what the second Instance() call
    // writes, which must be nothing about singletons.
    Debug::ClearCapturedLines();
    EXPECT_EQ(TestManager::Instance(), got);
    EXPECT_FALSE(Debug::HasLine("singleton"));
}

TEST_F(SingletonTest, AfterQuitInstanceIsNoneEvenIfTheObjectLives) {
    // Both singletons must exist before Quit, because the test is about live objects that are no
    // longer handed out.
    auto* q = QuitAware::Instance();
    TestManager::Instance();
    h.engine().Quit();
    EXPECT_EQ(q->quitCalls, 1);
    EXPECT_EQ(QuitAware::Instance(), nullptr);
    EXPECT_EQ(TestManager::Instance(), nullptr);
    EXPECT_TRUE(Debug::HasLine("[Singleton] Instance 'QuitAware' already destroyed on application quit."));
}

TEST_F(SingletonTest, DestroyedInstanceIsFoundAgainInTheNextScene) {
    h.LoadScene("One", [](engine::Scene&) { GameObject::Create("M")->AddComponent<TestManager>()->value = 1; });
    EXPECT_EQ(TestManager::Instance()->value, 1);
    // The values 1 and 2 tell the two objects apart, so a pointer kept from the first scene would
    // show up here.
    h.LoadScene("Two", [](engine::Scene&) { GameObject::Create("M")->AddComponent<TestManager>()->value = 2; });
    EXPECT_EQ(TestManager::Instance()->value, 2);
}

TEST_F(SingletonTest, InformationalLinesOnlyWithThePublishSwitch) {
    TestManager::Instance();
    EXPECT_FALSE(Debug::HasLine("[Singleton] An instance of"));
    GameObject::Create("Publish")->AddComponent<PublishSetting>()->IsLog = true;
    // Destroying the instance and stepping a frame forces the next Instance() call to do a full
    // lookup, this time with the switch on.
    engine::Destroy(TestManager::Instance()->gameObject());
    h.StepFrame();
    TestManager::Instance();
    EXPECT_TRUE(Debug::HasLine("[Singleton] An instance of TestManager"));
    TestManager::Instance();
    EXPECT_FALSE(Debug::HasLine("[Singleton] Using instance already created")) << "a live instance is not looked up";
}

TEST_F(SingletonTest, PopupHidesItsSwitchWhenItWakesAndIsFoundInTheScene) {
    GameObject* popup = GameObject::Create("TestPopup");
    // The popup is made inactive first so that adding the component does not wake it. The switch
    // can then be seen still active before waking and hidden after it.
    popup->SetActive(false);
    GameObject* sw = GameObject::Create("Switch", popup);
    popup->AddComponent<TestPopup>();
    EXPECT_TRUE(sw->activeSelf()) << "not woken yet";
    popup->SetActive(true);
    EXPECT_FALSE(sw->activeSelf());
    EXPECT_EQ(TestPopup::Instance(), popup->GetComponent<TestPopup>());
}

} // namespace
