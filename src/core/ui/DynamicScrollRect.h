#pragma once
// A scroll view for long lists that keeps only a few item objects alive. When the view
// scrolls past either end of the live items, the item at the far end is handed back to
// the owner, rebound to the element coming into view and moved to the near end.
//
// The content is expected anchored at the view's start edge (top for a list that runs
// downwards, left for one that runs right, bottom for one that runs upwards), so that its
// offset from the anchors (anchoredPosition plus localPosition, which this engine adds
// together) is the scrolled distance. Items are placed by their localPosition.
//
// An owner that refuses an element leaves the window where it was; the element is asked
// for again on a later frame, so the items after it still land on their own pitches.
#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/UIControls.h"

// The list's owner: rebinds an item object to an element.
class IEventDynamicScrollRect {
public:
    virtual ~IEventDynamicScrollRect() = default;
    // Rebind `replaceObj` (leaving the view; none when its slot was empty) to show element
    // `index` and return the object to place there, normally `replaceObj`. None refuses.
    virtual engine::GameObject* GetReplaceObject(engine::GameObject* replaceObj, int index) = 0;

protected:
    IEventDynamicScrollRect() = default;
    IEventDynamicScrollRect(const IEventDynamicScrollRect&) = default;
    IEventDynamicScrollRect& operator=(const IEventDynamicScrollRect&) = default;
};

// The recycling; each variant below supplies the axis.
class DynamicScrollRect : public engine::ScrollRect {
public:
    // Lays the list out. `listFirstObjects` are the owner's item objects in element
    // order, showing elements startListIndex onwards; their lines must cover at least the
    // view plus two pitches plus listStartEventOffset, or the two recycling checks undo
    // each other on alternate frames. Bad sizes are refused with an error line and leave
    // the list empty. Calling it again replaces the slots without destroying the objects
    // of the previous layout (call RemoveAllListObjects first). `isStage` has no effect.
    void Init(IEventDynamicScrollRect* owner, int startViewIndex,
              const std::vector<engine::GameObject*>& listFirstObjects, int startListIndex, int maxListCount,
              float itemSize, float itemSpacing, int lineCount, float itemAnotherSize,
              float itemAnotherSpacing, float startEventOffset, bool isStage);

    // Destroys every item object held and empties the slots; recycling stops until Init.
    void RemoveAllListObjects();
    // The object showing element listStartIndex, or none.
    engine::GameObject* GetFirstListItem() const;
    // The list's own rect.
    engine::Transform& t() const { return transform(); }

    // Axis operations.
    virtual float GetDimension(engine::Vector2 v) const = 0;
    virtual engine::Vector2 GetVector(float value) const = 0;
    virtual engine::Vector2 GetReverseVector(float value) const = 0;
    // Sign in which item positions advance in the content's coordinates.
    virtual int OneOrMinusOne() const = 0;
    // Turns the content's position on the axis into the scrolled distance.
    virtual int ReverseOneOrMinusOne() const = 0;
    virtual float GetViewSize() const = 0;
    // For owners; the list does not consult it.
    virtual bool IsReverse() const = 0;

    // Read-outs of the layout, for owners and tests.
    const std::vector<engine::Ref<engine::GameObject>>& ListObjects() const { return listObjects; }
    int ListMaxCount() const { return listMaxCount; }
    int ListStartIndex() const { return listStartIndex; }
    int ListViewStartIndex() const { return listViewStartIndex; }
    int FirstListCount() const { return firstListCount; }
    float ViewStartPosition() const { return viewStartPosition; }
    float ViewListSize() const { return viewListSize; }
    float GetItemSize() const { return ItemSize; }

protected:
    DynamicScrollRect() = default;

    void Start() override;
    void Update() override;

    // The own rect's width or height, from the layout when it sits under a canvas.
    engine::Vector2 ViewRectSize() const;

    int eachLineCount = 1;

private:
    void OnListAtEnd();
    void OnListAtStart();

    float ScrolledDistance() const;
    int Column(int index) const { return index % eachLineCount; }
    engine::GameObject* Slot(int index) const;
    void SetSlot(int index, engine::GameObject* object);
    // The owner's answer; none when the owner is gone or refuses.
    engine::GameObject* AskOwner(engine::GameObject* replaceObj, int index) const;
    void Place(engine::GameObject& item, float along, int index) const;

    IEventDynamicScrollRect* eventObject = nullptr;
    // Set when the owner is a scene object: its calls stop once it is destroyed.
    std::weak_ptr<const void> eventObjectLife;
    bool eventObjectIsSceneObject = false;

    std::vector<engine::Ref<engine::GameObject>> listObjects;
    int listMaxCount = 0;
    float viewListSize = 0.f;
    float viewStartPosition = 0.f;
    int firstListCount = 0;
    int listStartIndex = 0;
    int listViewStartIndex = 0;
    float ItemSize = 0.f;
    float ItemAnotherSize = 0.f;
    bool init = false;
    float listStartEventOffset = 0.f;
};

// Items advance to the right; the content moves left as the view scrolls on.
class DynamicScrollRectHorizontal : public DynamicScrollRect {
public:
    DynamicScrollRectHorizontal();

    float GetDimension(engine::Vector2 v) const override { return v.x; }
    engine::Vector2 GetVector(float value) const override { return {value, 0.f}; }
    engine::Vector2 GetReverseVector(float value) const override { return {0.f, value}; }
    int OneOrMinusOne() const override { return 1; }
    int ReverseOneOrMinusOne() const override { return -1; }
    float GetViewSize() const override { return ViewRectSize().x; }
    bool IsReverse() const override { return false; }
};

// Items advance downwards; the content moves up as the view scrolls on.
class DynamicScrollRectVertical : public DynamicScrollRect {
public:
    DynamicScrollRectVertical();

    float GetDimension(engine::Vector2 v) const override { return v.y; }
    engine::Vector2 GetVector(float value) const override { return {0.f, value}; }
    engine::Vector2 GetReverseVector(float value) const override { return {value, 0.f}; }
    int OneOrMinusOne() const override { return -1; }
    int ReverseOneOrMinusOne() const override { return 1; }
    float GetViewSize() const override { return ViewRectSize().y; }
    bool IsReverse() const override { return false; }
};

// Items advance upwards; the content moves down as the view scrolls on.
class DynamicScrollRectVerticalReverse : public DynamicScrollRect {
public:
    DynamicScrollRectVerticalReverse();

    float GetDimension(engine::Vector2 v) const override { return v.y; }
    engine::Vector2 GetVector(float value) const override { return {0.f, value}; }
    engine::Vector2 GetReverseVector(float value) const override { return {value, 0.f}; }
    int OneOrMinusOne() const override { return 1; }
    int ReverseOneOrMinusOne() const override { return -1; }
    float GetViewSize() const override { return ViewRectSize().y; }
    bool IsReverse() const override { return true; }
};
