/*
 * Moves a scroll view page by page, with page p resting at normalised position p * step.
 * InitScroll has to run first, since it finds the view and derives step and totalPages. Dragging
 * updates currentPage, and releasing either starts a one-page move or glides back into line with
 * currentPage; both end in the Glide coroutine. isScrolling is the lock they share: while it is
 * set, new moves and drag updates are ignored. currentPage may run below 0 or past the last page
 * and is wrapped only when reported.
 */
#include "core/ui/InfiniteScrollSnap.h"

#include <cmath>
#include <cstdlib>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

InfiniteScrollSnap* InfiniteScrollSnap::CreateComponent(engine::GameObject& where, bool horizontal, bool /*overide*/,
                                                        float /*newStep*/) {
    auto* snap = where.AddComponent<InfiniteScrollSnap>();
    snap->isHorizontal = horizontal;
    return snap;
}

void InfiniteScrollSnap::OnEnable() {
    // A flag left set by an interrupted glide would block the Move methods and the drag handling.
    isScrolling = false;
    InitScroll(0);
}

void InfiniteScrollSnap::InitScroll(int page) {
    scroll = gameObject()->GetComponent<engine::ScrollRect>();
    const engine::ScrollRect* view = scroll.get();
    const engine::GameObject* content = view ? view->content.get() : nullptr;
    totalPages = content ? content->childCount() : 0;
    // Five pages have four gaps, so step is 0.25 and page 3 rests at 0.75.
    step = 1.f / static_cast<float>(totalPages - 1);
    RaiseComplete();
    // Page 0, which OnEnable passes, leaves currentPage and the position as they were.
    if (page > 0) {
        currentPage = page;
        SetAxisPosition(isHorizontal, step * static_cast<float>(page));
    }
    for (const auto& c : gameObject()->components())
        if (auto* list = dynamic_cast<IInfiniteScrollList*>(c.get())) {
            list->Init(-1);
            break;
        }
}

// With five pages, 7 gives 2, -1 gives 4 and -5 gives 0.
int InfiniteScrollSnap::GetRelativePage(std::optional<int> page) const {
    const int p = page.value_or(currentPage);
    const int n = totalPages;
    if (n <= 0) return 0;
    if (p >= 0) return p < n ? p : p % n;
    const int r = p - n * (p / n); // C++ division truncates: r runs from -(n - 1) to 0
    return r != 0 ? r + n : 0;
}

void InfiniteScrollSnap::RaiseComplete() {
    if (OnCompleteEvent) OnCompleteEvent->Invoke(GetRelativePage());
}

float InfiniteScrollSnap::AxisPosition(bool horizontal) const {
    const engine::ScrollRect* view = scroll.get();
    if (!view) return 0.f;
    return horizontal ? view->horizontalNormalizedPosition() : view->verticalNormalizedPosition();
}

void InfiniteScrollSnap::SetAxisPosition(bool horizontal, float value) {
    engine::ScrollRect* view = scroll.get();
    if (!view) return;
    if (horizontal)
        view->setHorizontalNormalizedPosition(value);
    else
        view->setVerticalNormalizedPosition(value);
}

float InfiniteScrollSnap::Position() const { return AxisPosition(isHorizontal); }

// The first step runs inside the move, so the target comes from the page before it changes.
void InfiniteScrollSnap::MoveRight() {
    // Refusing a move during a glide keeps currentPage from running ahead of the view.
    if (isScrolling) return;
    StartCoroutine(MoveScrollRight(false));
    currentPage += 1;
}

void InfiniteScrollSnap::MoveUp() {
    if (isScrolling) return;
    StartCoroutine(MoveScrollUp(false));
    currentPage += 1;
}

void InfiniteScrollSnap::MoveLeft() {
    if (isScrolling) return;
    StartCoroutine(MoveScrollLeft(false));
    currentPage -= 1;
}

void InfiniteScrollSnap::MoveDown() {
    if (isScrolling) return;
    StartCoroutine(MoveScrollDown(false));
    currentPage -= 1;
}

engine::Routine InfiniteScrollSnap::MoveScrollRight(bool isAlignToCurrentPage) {
    return Glide(true, true, isAlignToCurrentPage);
}
engine::Routine InfiniteScrollSnap::MoveScrollUp(bool isAlignToCurrentPage) {
    return Glide(false, true, isAlignToCurrentPage);
}
engine::Routine InfiniteScrollSnap::MoveScrollLeft(bool isAlignToCurrentPage) {
    return Glide(true, false, isAlignToCurrentPage);
}
engine::Routine InfiniteScrollSnap::MoveScrollDown(bool isAlignToCurrentPage) {
    return Glide(false, false, isAlignToCurrentPage);
}

// Each frame covers scrollSpeed of the remaining distance: from 0 to 0.25 at 0.2 the view goes to
// 0.05, then 0.09, and so on. Such easing never quite arrives, so the loop stops within
// movementTreshold of the target. The test is one-sided, so a view already past the target ends
// the glide at once.
engine::Routine InfiniteScrollSnap::Glide(bool horizontal, bool forward, bool isAlignToCurrentPage) {
    isScrolling = true;
    // An aligning glide aims at currentPage itself, because OnDrag has already chosen it.
    const int page = isAlignToCurrentPage ? currentPage : currentPage + (forward ? 1 : -1);
    const float target = step * static_cast<float>(page);
    auto away = [&] {
        const float position = AxisPosition(horizontal);
        return forward ? position < target - movementTreshold : position > target + movementTreshold;
    };
    while (away()) {
        const float position = AxisPosition(horizontal);
        SetAxisPosition(horizontal, position + (target - position) * scrollSpeed);
        co_await engine::NextFrame{};
    }
    // Released before the event, so that a listener may start the next move.
    isScrolling = false;
    RaiseComplete();
}

void InfiniteScrollSnap::OnBeginDrag(engine::PointerEventData& /*e*/) {
    // A stopped glide never reaches its own last lines, so the flag is cleared by hand here and
    // that glide raises no event.
    StopAllCoroutines();
    isScrolling = false;
}

void InfiniteScrollSnap::OnDrag(engine::PointerEventData& e) {
    if (isScrolling) return;
    // Signed sum: movement back and forth cancels out.
    accumulatedSwipe += isHorizontal ? e.delta.x : e.delta.y;
    accumulatedSwipeTime += engine::Time::deltaTime();
    // Halves go to the even page.
    const int page = static_cast<int>(std::nearbyint(Position() / step));
    // With step 0.25, position 0.65 is 2.6 steps and rounds to page 3. currentPage is touched only
    // when the nearest page differs from the one seen at the previous drag event.
    if (page != LastPage) currentPage = page;
    LastPage = page;
}

void InfiniteScrollSnap::OnEndDrag(engine::PointerEventData& /*e*/) {
    if (isScrolling) return;
    const float screen = static_cast<float>(isHorizontal ? engine::Screen::width() : engine::Screen::height());
    const float swipe = std::fabs(accumulatedSwipe);
    // On a 1000 pixel axis a flick covers more than 50 and less than 400 pixels in under 0.15
    // seconds; anything else counts as an ordinary drag.
    if (swipe > minQuickSwipeAmount * screen && swipe < 0.4f * screen && accumulatedSwipeTime < 0.15f) {
        // Dragging in the positive direction pulls the earlier page into view, hence the step
        // back.
        if (accumulatedSwipe > 0.f) {
            if (isHorizontal)
                MoveLeft();
            else
                MoveDown();
        } else {
            if (isHorizontal)
                MoveRight();
            else
                MoveUp();
        }
    } else {
        // The side on which the view stopped picks the glide direction, as Glide approaches from
        // one side only. Exactly on the page, no glide starts and no event is raised.
        const float aligned = step * static_cast<float>(currentPage);
        const float position = Position();
        if (position < aligned)
            StartCoroutine(isHorizontal ? MoveScrollRight(true) : MoveScrollUp(true));
        else if (position > aligned)
            StartCoroutine(isHorizontal ? MoveScrollLeft(true) : MoveScrollDown(true));
    }
    // OnBeginDrag does not reset these, so leftovers would count towards the next swipe.
    accumulatedSwipe = 0.f;
    accumulatedSwipeTime = 0.f;
}
