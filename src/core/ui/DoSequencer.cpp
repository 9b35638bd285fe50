/*
 * Drives queued steps by callback: DoSequence pops one step and calls its Do, and the step's
 * OnFinished calls DoSequence again, at once or after a wait, until the queue is empty.
 */
#include "core/ui/DoSequencer.h"

#include <utility>

#include "engine/Debug.h"

// ---- steps ----

void DoBase::OnFinished() {
    if (DoSequencer* s = sequencer.get()) s->DoSequence();
}

void DoInstant::Do() {
    if (action) {
        const auto run = action; // the action may clear itself
        run();
    }
    OnFinished();
}

void DoDelay::Do() {
    DoSequencer* s = sequencer.get();
    if (!s) return;
    // The step keeps itself alive until its wait ends; it has left the queue by now.
    s->Delay(duration, [self = shared_from_this()] { self->OnFinished(); });
}

void DoWait::Do() {
    if (!action) {
        OnFinished();
        return;
    }
    // Shared by every copy of onDone, so a second call through another copy is ignored too.
    auto finished = std::make_shared<bool>(false);
    auto onDone = [self = shared_from_this(), finished] {
        if (*finished) return;
        *finished = true;
        self->OnFinished();
    };
    const Action run = action;
    run(onDone);
}

// ---- sequencer ----

void DoSequencer::Add(std::shared_ptr<DoBase> evt) {
    if (!evt) {
        engine::Debug::LogWarning("[DoSequencer] Add: no step given, ignored");
        return;
    }
    evt->SetSequencer(this);
    queue.push_back(std::move(evt));
}

// Starting again while a step still runs replaces the stored callback and runs the next queued
// step immediately.
void DoSequencer::StartSequence(std::function<void()> OnFinished) {
    OnSequenceFinished = std::move(OnFinished);
    DoSequence();
}

void DoSequencer::DoSequence() {
    if (!queue.empty()) {
        // The local pointer keeps the popped step alive through Do, which may re-enter DoSequence.
        const std::shared_ptr<DoBase> step = std::move(queue.front());
        queue.pop_front();
        step->Do();
        return;
    }
    if (auto finished = std::exchange(OnSequenceFinished, nullptr)) finished();
}

void DoSequencer::Delay(float sec, std::function<void()> OnFinished) {
    StartCoroutine(DoDelay(sec, std::move(OnFinished)));
}

// By-value parameters live in the coroutine's frame across the wait.
engine::Routine DoSequencer::DoDelay(float sec, std::function<void()> OnFinished) {
    co_await engine::WaitForSeconds(sec);
    if (OnFinished) OnFinished();
}
