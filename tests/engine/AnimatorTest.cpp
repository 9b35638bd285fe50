/*
 * Drives an Animator through small state graphs and checks which state it is in after frames
 * stepped by the harness. The fixture builds a shared graph on one object: Idle is the hub, Crown
 * is entered by a trigger from any state, Pop by a bool and Two by an integer. Tests set
 * parameters first and step afterwards, since transitions are taken during a step. Clip events
 * reach a receiver component on the same object, which turns them into strings that can be
 * compared in order.
 */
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

// Flattens an event to "function:string:int", so an argument that was not given shows up as an
// empty middle part or a 0.
class EventLog : public Component, public IAnimationEventReceiver {
public:
    std::vector<std::string> events;
    void OnAnimationEvent(const AnimationEvent& e) override {
        events.push_back(e.functionName + ":" + e.stringParameter + ":" + std::to_string(e.intParameter));
    }
};

class AnimatorTest : public ::testing::Test {
protected:
    // The harness member is constructed before this runs, so objects can be created here. Idle is
    // added first and is where the animator starts.
    void SetUp() override {
        GameObject* o = GameObject::Create("Fx");
        anim = o->AddComponent<Animator>();
        log = o->AddComponent<EventLog>();
        anim->AddState("Idle", 1.f, true);
        anim->AddState("Crown", 0.5f);
        anim->AddState("Pop", 0.25f);
        anim->AddState("Two", 0.3f, true);
        anim->AddTransition(std::string(Animator::kAnyState), "Crown", {Cond::Trigger("Crown")});
        // AtEnd ties the way back to the end of the 0.5 s clip. Without it Crown would have no
        // reason to wait before returning.
        anim->AddTransition("Crown", "Idle", {Cond::AtEnd()});
        anim->AddTransition("Idle", "Pop", {Cond::BoolIs("isPop", true)});
        anim->AddTransition("Pop", "Idle", {});
        // Pop goes back to Idle without conditions, and Idle enters Pop while isPop is true.
        // Clearing the bool when the clip ends keeps the two states from cycling.
        anim->ClearBoolOnEnd("Pop", "isPop");
        anim->AddTransition("Idle", "Two", {Cond::IntEquals("step", 2)});
        // The exact opposite of the condition that enters Two, so a given value of step can't
        // satisfy both directions and make the states flip back and forth.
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
    // One frame, 0.4 s and another 0.15 s add up to more than the 0.5 s clip, while the check
    // before this still lay inside it.
    h.RunSeconds(0.15);
    EXPECT_EQ(anim->currentStateName(), "Idle") << "back once the 0.5 s clip ended";

    // An any-state transition restarts its target when triggered again mid-clip.
    anim->SetTrigger("Crown");
    h.RunSeconds(0.3);
    anim->SetTrigger("Crown");
    h.StepFrame();
    EXPECT_EQ(anim->currentStateName(), "Crown");
    // The state name is Crown with or without a restart, so the time within the state is what
    // proves it: about 0.3 s had passed before the second trigger.
    EXPECT_LT(anim->stateTime(), 0.05f);
}

TEST_F(AnimatorTest, StatesAndParametersAddedAfterStepsAreSeen) {
    // The transition names a state that does not exist yet. It must stay dormant, not fail, and
    // work as soon as the state is added, with the bool still set from before.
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
    // 0.3 s outlasts the 0.25 s clip. The further second below would show a second Pop if the bool
    // had stayed true.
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
    // Any value other than 2 leaves Two, so 3 does as well as 1 would.
    anim->SetInteger("step", 3);
    h.StepFrame();
    EXPECT_EQ(anim->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, EventsFireOncePerPassWithTheirArguments) {
    anim->AddEvent("Idle", 0.f, "Start", 7);
    anim->AddEvent("Idle", 0.5f, "PlaySound", std::string("coin"));
    // Crown is never entered here, so its event must not turn up in the log.
    anim->AddEvent("Crown", 0.5f, "End");
    // Idle is a 1 s loop with events at 0 and 0.5, so 2.6 s covers 0, 0.5, 1, 1.5, 2 and 2.5: six
    // entries.
    h.RunSeconds(2.6); // passes start at 0, 1, 2
    EXPECT_EQ(log->events, (std::vector<std::string>{"Start::7", "PlaySound:coin:0", "Start::7", "PlaySound:coin:0",
                                                     "Start::7", "PlaySound:coin:0"}));
}

TEST_F(AnimatorTest, PlayJumpsAndUnknownStateIsReported) {
    // The event sits exactly at the clip's length. It must still fire once before the AtEnd
    // transition leaves Crown.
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
    // Four times the length of Pop, so a clock that kept running would have left the state.
    h.RunSeconds(1.0);
    EXPECT_EQ(anim->currentStateName(), "Pop") << "no time passes while inactive";
    anim->gameObject()->SetActive(true);
    // No frame is stepped in between: enabling itself resets both the state and the parameters.
    EXPECT_EQ(anim->currentStateName(), "Idle");
    EXPECT_FALSE(anim->GetBool("isPop"));
}

TEST_F(AnimatorTest, AClipHeldAtItsEndLeavesOnceItsExitConditionComesTrue) {
    anim->AddState("Wait", 0.2f);
    // Both conditions must hold. After 0.5 s the 0.2 s clip is long over, but "go" is still false,
    // so AtEnd has to stay satisfied while the clip is held.
    anim->AddTransition("Wait", "Idle", {Cond::AtEnd(), Cond::BoolIs("go", true)});
    anim->Play("Wait");
    h.RunSeconds(0.5);
    EXPECT_EQ(anim->currentStateName(), "Wait") << "held on its last frame";
    anim->SetBool("go", true);
    h.StepFrame();
    EXPECT_EQ(anim->currentStateName(), "Idle");
}

// Animators step in the order they were first registered, however often they were switched
// off and on again, and a destroyed one steps no more.
TEST_F(AnimatorTest, AnimatorsKeepTheirStepOrderAcrossDisablingAndStopWhenDestroyed) {
    std::vector<std::string> order;
    class Named : public Component, public IAnimationEventReceiver {
    public:
        std::vector<std::string>* sink = nullptr;
        void OnAnimationEvent(const AnimationEvent& e) override { sink->push_back(e.stringParameter); }
    };
    std::vector<Animator*> anims;
    for (const char* name : {"A", "B", "C"}) {
        GameObject* o = GameObject::Create(name);
        Animator* a = o->AddComponent<Animator>();
        o->AddComponent<Named>()->sink = &order;
        a->AddState("Tick", 0.05f, true);
        a->AddEvent("Tick", 0.f, "Tick", std::string(name));
        anims.push_back(a);
    }
    h.StepFrame();
    // A sits out one step. If enabling registered it anew it would come after C, and the expected
    // order below would break.
    anims[0]->gameObject()->SetActive(false);
    h.StepFrame();
    anims[0]->gameObject()->SetActive(true);
    // Rewinds the living animators to time 0, so that their event at 0 is due in the next step,
    // and clears the list so that it holds just that step. The list is returned by value, so a
    // later call can't change an earlier result.
    const auto passAll = [&] {
        for (Animator* a : anims)
            if (a) a->Play("Tick", 0.f);
        order.clear();
        h.StepFrame();
        return order;
    };
    EXPECT_EQ(passAll(), (std::vector<std::string>{"A", "B", "C"}));

    Destroy(anims[1]->gameObject());
    // passAll reads this vector by reference and skips null entries. A destroyed animator's
    // pointer has to be nulled here, or it would be dereferenced.
    anims[1] = nullptr;
    h.StepFrame();
    EXPECT_EQ(passAll(), (std::vector<std::string>{"A", "C"}));
}

} // namespace
