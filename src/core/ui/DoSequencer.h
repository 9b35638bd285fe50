#pragma once
// A step sequencer: a queue of steps run one after another, each starting when the one
// before reports that it has finished.
//
//   sequencer->Clear();
//   sequencer->Add(std::make_shared<DoInstant>([] { ShowReward(); }));
//   sequencer->Add(std::make_shared<DoDelay>(0.5f));
//   sequencer->Add(std::make_shared<DoWait>([](auto done) { PlayFlyIn(done); }));
//   sequencer->StartSequence([] { CloseReward(); });
//
// Instant steps finish inside the call that started them, so a run of them and the start
// of the next waiting step happen at once, in nested calls.
#include <deque>
#include <functional>
#include <memory>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

class DoSequencer;

// Base of all steps; on its own it finishes at once.
class DoBase : public std::enable_shared_from_this<DoBase> {
public:
    virtual ~DoBase() = default;

    void SetSequencer(DoSequencer* evtSequencer) { sequencer = evtSequencer; }
    virtual void Do() { OnFinished(); }
    // Moves the sequence on; a step whose sequencer is gone finishes without effect.
    void OnFinished();

protected:
    engine::Ref<DoSequencer> sequencer;
};

class DoInstant : public DoBase {
public:
    explicit DoInstant(std::function<void()> doSomething) : action(std::move(doSomething)) {}
    void Do() override;

    std::function<void()> action;
};

// Waits `duration` seconds of game time on the sequencer's object.
class DoDelay : public DoBase {
public:
    explicit DoDelay(float sec) : duration(sec) {}
    void Do() override;

    float duration = 0.f;
};

// Hands the owner a completion callback; the step finishes when it is called (once: later
// calls do nothing). A callback that is never called holds the sequence forever.
class DoWait : public DoBase {
public:
    using Action = std::function<void(std::function<void()> onDone)>;

    explicit DoWait(Action actionDoWait) : action(std::move(actionDoWait)) {}
    void Do() override;

    Action action;
};

class DoSequencer : public engine::Component {
public:
    // Takes the step into this sequencer's queue.
    void Add(std::shared_ptr<DoBase> evt);
    // Stores the end callback and runs the first step.
    void StartSequence(std::function<void()> OnFinished);
    // Runs the next step, or, with the queue empty, the end callback. The end callback
    // runs once: it is cleared as it runs, so a step left over from before a Clear()
    // cannot run it a second time.
    void DoSequence();
    void OnDoFinished() { DoSequence(); }
    // Drops the queued steps; a step already running is not stopped and the end
    // callback stays stored.
    void Clear() { queue.clear(); }

    // `OnFinished` after `sec` seconds of game time; independent of the queue.
    void Delay(float sec, std::function<void()> OnFinished);

    std::size_t QueuedCount() const { return queue.size(); }

private:
    engine::Routine DoDelay(float sec, std::function<void()> OnFinished);

    std::deque<std::shared_ptr<DoBase>> queue;
    std::function<void()> OnSequenceFinished;
};
