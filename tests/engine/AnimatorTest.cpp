#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Debug.h"
#include "support/EngineHarness.h"

using namespace engine;
using testing_support::EngineHarness;
using Cond = Animator::Condition;

namespace {

class EventLog : public Component, public IAnimationEventReceiver {
public:
    std::vector<std::string> events;
    void OnAnimationEvent(const AnimationEvent& e) override {
        events.push_back(e.functionName + ":" + e.stringParameter + ":" + std::to_string(e.intParameter));
    }
};

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* o = GameObject::Create("Fx");
        anim = o->AddComponent<Animator>();
        log = o->AddComponent<EventLog>();
        anim->AddState("Idle", 1.f, true);
        anim->AddState("Crown", 0.5f);
        anim->AddState("Pop", 0.25f);
        anim->AddState("Two", 0.3f, true);
        anim->AddTransition(std::string(Animator::kAnyState), "Crown", {Cond::Trigger("Crown")});
        anim->AddTransition("Crown", "Idle", {Cond::AtEnd()});
        anim->AddTransition("Idle", "Pop", {Cond::BoolIs("isPop", true)});
        anim->AddTransition("Pop", "Idle", {});
        anim->ClearBoolOnEnd("Pop", "isPop");
        anim->AddTransition("Idle", "Two", {Cond::IntEquals("step", 2)});
        anim->AddTransition("Two", "Idle", {Cond::IntNotEqual("step", 2)});
    }

    EngineHarness h;
    Animator* anim = nullptr;
    EventLog* log = nullptr;
};

TEST_F(AnimatorTest, TriggerIsConsumedByItsTransitionAndExitTimeReturns) {
    h.StepFrame();
    EXPECT_EQ(anim->currentStateName(), "Idle");
    anim->SetTrigger("Crown");
    h.StepFrame();
    EXPECT_EQ(anim->currentStateName(), "Crown");
    EXPECT_FALSE(anim->IsTriggerSet("Crown")) << "consumed";
    h.RunSeconds(0.4);
    EXPECT_EQ(anim->currentStateName(), "Crown");
    h.RunSeconds(0.15);
    EXPECT_EQ(anim->currentStateName(), "Idle") << "back once the 0.5 s clip ended";

    // An any-state transition restarts its target when triggered again mid-clip.
    anim->SetTrigger("Crown");
    h.RunSeconds(0.3);
    anim->SetTrigger("Crown");
    h.StepFrame();
    EXPECT_EQ(anim->currentStateName(), "Crown");
    EXPECT_LT(anim->stateTime(), 0.05f);
}

TEST_F(AnimatorTest, StatesAndParametersAddedAfterStepsAreSeen) {
    anim->AddTransition("Idle", "Late", {Cond::BoolIs("lateFlag", true)});
    h.StepFrame();
    anim->SetBool("lateFlag", true);
    h.StepFrame();
    EXPECT_EQ(anim->currentStateName(), "Idle") << "no state 'Late' yet";
    anim->AddState("Late", 1.f);
    h.StepFrame();
    EXPECT_EQ(anim->currentStateName(), "Late");
}

TEST_F(AnimatorTest, TriggerWithoutMatchingTransitionStaysSet) {
    anim->Play("Pop");
    anim->SetTrigger("Unused");
    h.StepFrames(3);
    EXPECT_TRUE(anim->IsTriggerSet("Unused"));
    anim->ResetTrigger("Unused");
    EXPECT_FALSE(anim->IsTriggerSet("Unused"));
}

TEST_F(AnimatorTest, BoolClearedWhenItsClipEnds) {
    h.StepFrame();
    anim->SetBool("isPop", true);
    h.StepFrame();
    EXPECT_EQ(anim->currentStateName(), "Pop");
    EXPECT_TRUE(anim->GetBool("isPop")) << "still set while the clip plays";
    h.RunSeconds(0.3);
    EXPECT_FALSE(anim->GetBool("isPop"));
    EXPECT_EQ(anim->currentStateName(), "Idle");
    h.RunSeconds(1.0);
    EXPECT_EQ(anim->currentStateName(), "Idle") << "no second pop";
}

TEST_F(AnimatorTest, IntParameterSelectsState) {
    h.StepFrame();
    anim->SetInteger("step", 1);
    h.StepFrames(2);
    EXPECT_EQ(anim->currentStateName(), "Idle");
    anim->SetInteger("step", 2);
    h.StepFrame();
    EXPECT_EQ(anim->currentStateName(), "Two");
    EXPECT_EQ(anim->GetInteger("step"), 2);
    anim->SetInteger("step", 3);
    h.StepFrame();
    EXPECT_EQ(anim->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, EventsFireOncePerPassWithTheirArguments) {
    anim->AddEvent("Idle", 0.f, "Start", 7);
    anim->AddEvent("Idle", 0.5f, "PlaySound", std::string("coin"));
    anim->AddEvent("Crown", 0.5f, "End");
    h.RunSeconds(2.6); // passes start at 0, 1, 2
    EXPECT_EQ(log->events, (std::vector<std::string>{"Start::7", "PlaySound:coin:0", "Start::7", "PlaySound:coin:0",
                                                     "Start::7", "PlaySound:coin:0"}));
}

TEST_F(AnimatorTest, PlayJumpsAndUnknownStateIsReported) {
    anim->AddEvent("Crown", 0.5f, "End");
    anim->Play("Crown");
    h.RunSeconds(0.6);
    EXPECT_EQ(log->events, (std::vector<std::string>{"End::0"}));
    EXPECT_EQ(anim->currentStateName(), "Idle");

    anim->Play("Nope");
    EXPECT_TRUE(Debug::HasLine("no state 'Nope'"));
    EXPECT_EQ(anim->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, ReenabledAnimatorStartsOverAndDisabledOneStandsStill) {
    anim->SetBool("isPop", true);
    h.StepFrame();
    ASSERT_EQ(anim->currentStateName(), "Pop");
    anim->gameObject()->SetActive(false);
    h.RunSeconds(1.0);
    EXPECT_EQ(anim->currentStateName(), "Pop") << "no time passes while inactive";
    anim->gameObject()->SetActive(true);
    EXPECT_EQ(anim->currentStateName(), "Idle");
    EXPECT_FALSE(anim->GetBool("isPop"));
}

} // namespace
