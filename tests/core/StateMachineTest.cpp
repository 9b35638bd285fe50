/*
 * Checks the order of callbacks in the state machine and in the step sequencer. Both fixtures
 * append a word to a list from inside the callbacks, and the tests compare that list with the
 * expected order. The machine changes state directly when told to, while the sequencer runs queued
 * steps until one has to wait, then goes on when game time has passed or the step's own callback
 * is called. Emptying the queue ends a sequence with its end callback.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/StateMachine.h"
#include "core/ui/DoSequencer.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "support/EngineHarness.h"

using engine::Debug;
using engine::GameObject;
using StateMachine::FSM;
using StateMachine::State;
using testing_support::EngineHarness;

namespace {

// ---- state machine ----

class FsmTest : public ::testing::Test {
protected:
    // Builds a state that logs its enter, exit and in-state callbacks. The tag is captured by
    // value because the callbacks run long after this function has returned.
    State Logged(int id) {
        const std::string tag = std::to_string(id);
        return State(
            id, [this, tag] { calls.push_back("enter " + tag); }, [this, tag] { calls.push_back("exit " + tag); },
            [this, tag] { calls.push_back("in " + tag); });
    }

    EngineHarness h;
    FSM fsm;
    std::vector<std::string> calls;
};

TEST_F(FsmTest, ChangesRunExitThenEnterAndNeverTheInStateCallback) {
    fsm.AddState(Logged(1));
    fsm.AddState(Logged(2));
    fsm.AddState(State(3)); // no callbacks at all
    EXPECT_EQ(fsm.CurrentState(), nullptr);

    fsm.Start(1);
    fsm.Transition(2);
    fsm.Transition(2); // to the current state: leaves and enters again
    fsm.Transition(3);
    fsm.Transition(1);
    // The second Transition(2) accounts for the extra "exit 2", "enter 2" pair. State 3 has no
    // callbacks, so passing through it leaves only "exit 2" followed directly by "enter 1".
    EXPECT_EQ(calls, (std::vector<std::string>{"enter 1", "exit 1", "enter 2", "exit 2", "enter 2", "exit 2",
                                               "enter 1"}));
    ASSERT_NE(fsm.CurrentState(), nullptr);
    EXPECT_EQ(fsm.CurrentState()->ID(), 1);

    calls.clear();
    // The in-state callback runs only when the caller asks for it; no change of state above has
    // triggered it.
    fsm.CurrentState()->OnState();
    EXPECT_EQ(calls, (std::vector<std::string>{"in 1"}));
}

TEST_F(FsmTest, UnknownIdLogsAndStaysPut) {
    fsm.Start(7);
    EXPECT_EQ(fsm.CurrentState(), nullptr);
    EXPECT_TRUE(Debug::HasLine("[FSM] : 상태 [ID:7]이 존재 하지 않습니다. "));

    fsm.AddState(Logged(1));
    fsm.Start(1);
    calls.clear();
    // The missing id has to be noticed before the current state is left. Otherwise "exit 1" would
    // be logged and the machine would have no state to enter.
    fsm.Transition(42);
    EXPECT_TRUE(calls.empty()) << "no callbacks for a missing state";
    EXPECT_EQ(fsm.CurrentState()->ID(), 1);
    EXPECT_TRUE(Debug::HasLine("[FSM] : 상태 [ID:42]이 존재 하지 않습니다. "));
}

TEST_F(FsmTest, AddingUnderATakenIdKeepsTheNewState) {
    fsm.AddState(Logged(3));
    fsm.AddState(State(3, [this] { calls.push_back("second"); }));
    fsm.Start(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"second"}));

    // A state may replace itself from inside its own callback; the running copy finishes.
    fsm.AddState(State(4, [this] {
        // The replacement is added while the callback being replaced is still running, and that
        // callback goes on to use its captured pointer on the next line. The first Transition(4)
        // therefore logs "original", and only the second one finds the replacement.
        fsm.AddState(State(4, [this] { calls.push_back("replacement"); }));
        calls.push_back("original");
    }));
    calls.clear();
    fsm.Transition(4);
    fsm.Transition(4);
    EXPECT_EQ(calls, (std::vector<std::string>{"original", "replacement"}));
}

// ---- step sequencer ----

class SequencerTest : public ::testing::Test {
protected:
    void SetUp() override { seq = GameObject::Create("Sequencer")->AddComponent<DoSequencer>(); }

    std::shared_ptr<DoInstant> Mark(std::string text) {
        return std::make_shared<DoInstant>([this, text] { calls.push_back(text); });
    }
    std::function<void()> End() {
        return [this] { calls.push_back("end"); };
    }

    EngineHarness h;
    // Not owned here: the component belongs to its game object, and the pointer is no longer
    // usable once that object has been destroyed.
    DoSequencer* seq = nullptr;
    std::vector<std::string> calls;
};

TEST_F(SequencerTest, StepsThatFinishAtOnceAllRunInsideStartSequence) {
    seq->Add(Mark("a"));
    // A plain base step does nothing and finishes at once, as do the steps below with a null
    // action. None of them may stall the queue, so "b", "c" and the end callback still run before
    // StartSequence returns.
    seq->Add(std::make_shared<DoBase>());
    seq->Add(Mark("b"));
    seq->Add(std::make_shared<DoWait>(nullptr)); // no action: finishes at once
    seq->Add(std::make_shared<DoInstant>(nullptr));
    seq->Add(Mark("c"));
    seq->StartSequence(End());
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c", "end"}));
    EXPECT_EQ(seq->QueuedCount(), 0u);
}

TEST_F(SequencerTest, DelayStepWaitsGameTimeAndHoldsWhileTimeIsFrozen) {
    seq->Add(Mark("before"));
    seq->Add(std::make_shared<DoDelay>(0.5f));
    seq->Add(Mark("after"));
    seq->StartSequence(End());
    EXPECT_EQ(calls, (std::vector<std::string>{"before"}));

    // Half a second is 30 frames of 1/60 s, so after 29 frames the step must still hold and the
    // next frame must release it.
    h.StepFrames(29);
    EXPECT_EQ(calls.size(), 1u) << "still waiting after 29 frames of 1/60 s";
    h.StepFrame();
    EXPECT_EQ(calls, (std::vector<std::string>{"before", "after", "end"}));

    calls.clear();
    seq->Add(std::make_shared<DoDelay>(0.5f));
    seq->StartSequence(End());
    // At a time scale of zero, five seconds of frames add nothing to the delay. Once the scale is
    // back at 1 the full half second is still to be waited.
    h.engine().SetTimeScale(0.f);
    h.RunSeconds(5.0);
    EXPECT_TRUE(calls.empty()) << "frozen game time holds the delay";
    h.engine().SetTimeScale(1.f);
    h.RunSeconds(0.5);
    EXPECT_EQ(calls, (std::vector<std::string>{"end"}));
}

TEST_F(SequencerTest, WaitStepGoesOnWhenItsCallbackIsCalledOnce) {
    std::function<void()> done;
    // The step's continuation is moved out to the test, which then decides when the step ends.
    seq->Add(std::make_shared<DoWait>([&done](std::function<void()> onDone) { done = std::move(onDone); }));
    seq->Add(Mark("next"));
    seq->Add(std::make_shared<DoWait>([](std::function<void()>) {})); // never calls back
    seq->Add(Mark("never"));
    seq->StartSequence(End());
    ASSERT_TRUE(done);
    h.StepFrames(10);
    EXPECT_TRUE(calls.empty());

    done();
    // By now the queue stands at the second wait step. If this repeated call counted as that
    // step's completion, "never" would be logged.
    done(); // a second call must not skip a step
    EXPECT_EQ(calls, (std::vector<std::string>{"next"}));
    h.RunSeconds(10.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"next"})) << "nothing times out a wait step";
}

TEST_F(SequencerTest, EndCallbackRunsOnceEvenAfterClearDuringADelay) {
    seq->Add(std::make_shared<DoDelay>(0.5f));
    seq->Add(Mark("dropped"));
    seq->StartSequence(End());
    // The running delay has already left the queue, so Clear drops only the step behind it. The
    // delay still runs out, finds nothing left and calls the end callback.
    seq->Clear();
    h.RunSeconds(0.5);
    EXPECT_EQ(calls, (std::vector<std::string>{"end"})) << "the delay ends into an empty queue";

    seq->DoSequence();
    seq->OnDoFinished();
    EXPECT_EQ(calls, (std::vector<std::string>{"end"})) << "a later empty run must not repeat it";

    // An end callback may start the next sequence; that one gets its own end.
    calls.clear();
    seq->Add(Mark("first"));
    // The end callback starts another sequence while it is itself running, so the new end callback
    // must not be lost or mixed up with the old one. The extra DoSequence below works on an empty
    // queue and must repeat neither.
    seq->StartSequence([this] {
        calls.push_back("end 1");
        seq->Add(Mark("second"));
        seq->StartSequence([this] { calls.push_back("end 2"); });
    });
    seq->DoSequence();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "end 1", "second", "end 2"}));
}

TEST_F(SequencerTest, StepsOfADestroyedSequencerFinishWithoutEffect) {
    std::function<void()> done;
    seq->Add(std::make_shared<DoWait>([&done](std::function<void()> onDone) { done = std::move(onDone); }));
    seq->Add(Mark("after wait"));
    seq->StartSequence(End());
    auto lateDelay = std::make_shared<DoDelay>(0.2f);
    // This delay is never queued; it is tied to the sequencer by hand so that it can be started
    // after the sequencer is gone.
    lateDelay->SetSequencer(seq);

    engine::Destroy(seq->gameObject());
    h.StepFrame();
    // The wait step finishes, and the delay starts, only after the destroyed object's frame has
    // passed. Neither may touch the dead sequencer, so no step and no end callback is logged.
    done();
    lateDelay->Do();
    h.RunSeconds(1.0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(SequencerTest, PlainDelayIsIndependentOfTheQueue) {
    // This timer does not pass through the queue, so the wait step that never finishes cannot hold
    // it back.
    seq->Delay(0.25f, [this] { calls.push_back("timer"); });
    seq->Add(std::make_shared<DoWait>([](std::function<void()>) {}));
    seq->StartSequence(End());
    h.RunSeconds(0.25);
    EXPECT_EQ(calls, (std::vector<std::string>{"timer"}));
}

} // namespace
