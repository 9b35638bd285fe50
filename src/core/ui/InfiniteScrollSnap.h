#pragma once
// Turns a scroll view whose content children are pages into a paged, endlessly wrapping
// carousel: a drag that ends between pages glides to the nearest one, a quick flick moves one
// page on, and the page-changed event reports the page wrapped into 0..totalPages - 1.
//
// It sits on the scroll view's object beside the endless list that recycles the pages
// (IInfiniteScrollList), which it starts once the pages are counted. Content of fewer than
// two pages is not supported (there is no distance between pages).
#include <optional>

#include "engine/Component.h"
#include "engine/EventSystem.h"
#include "engine/Routine.h"
#include "engine/UIControls.h"

// The endless list beside the widget; started with the index -1 after the pages are counted.
class IInfiniteScrollList {
public:
    virtual ~IInfiniteScrollList() = default;
    virtual void Init(int startIndex) = 0;

protected:
    IInfiniteScrollList() = default;
    IInfiniteScrollList(const IInfiniteScrollList&) = default;
    IInfiniteScrollList& operator=(const IInfiniteScrollList&) = default;
};

using OnPageChangedEvent = engine::UIEvent<int>;

class InfiniteScrollSnap : public engine::Component,
                           public engine::IBeginDragHandler,
                           public engine::IDragHandler,
                           public engine::IEndDragHandler {
public:
    bool isHorizontal = true;
    engine::Ref<engine::ScrollRect> scroll;
    int currentPage = 0; // not wrapped
    int LastPage = 0;
    float step = 0.f;
    float scrollSpeed = 0.2f;
    int totalPages = 0;
    bool isScrolling = false;
    float minQuickSwipeAmount = 0.05f; // of the screen's width (height when vertical)
    float movementTreshold = 0.002f;
    float accumulatedSwipe = 0.f;     // pixels along the axis
    float accumulatedSwipeTime = 0.f; // seconds
    std::optional<OnPageChangedEvent> OnCompleteEvent;

    static InfiniteScrollSnap* CreateComponent(engine::GameObject& where, bool horizontal, bool overide, float newStep);

    void InitScroll(int page);
    int GetRelativePage(std::optional<int> page = std::nullopt) const;

    void MoveRight();
    void MoveUp();
    void MoveLeft();
    void MoveDown();
    engine::Routine MoveScrollRight(bool isAlignToCurrentPage);
    engine::Routine MoveScrollUp(bool isAlignToCurrentPage);
    engine::Routine MoveScrollLeft(bool isAlignToCurrentPage);
    engine::Routine MoveScrollDown(bool isAlignToCurrentPage);

    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;

    // The scroll's normalised position along the widget's axis.
    float Position() const;

protected:
    void OnEnable() override;

private:
    engine::Routine Glide(bool horizontal, bool forward, bool isAlignToCurrentPage);
    float AxisPosition(bool horizontal) const;
    void SetAxisPosition(bool horizontal, float value);
    void RaiseComplete();
};
