/*
 * Shows a long list with a few objects by moving them from one end of a sliding window to the
 * other. Init lays out the first objects and records the window; Update then compares the scrolled
 * distance with the window's edges and runs one recycling pass when an edge comes near. Each pass
 * asks the owner to refill an object for its new index. Slots, listStartIndex and
 * viewStartPosition must move in step, since both passes derive positions from them.
 */
#include "core/ui/DynamicScrollRect.h"

#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/StringFormat.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace {
// Lines needed for `count` elements; integer division truncates, as the layout expects.
int LineCount(int count, int eachLineCount) { return (count - 1) / eachLineCount + 1; }
} // namespace

// Resets the window before checking the arguments, so a refused call leaves an empty list that the
// recycling passes skip. listFirstObjects sets the window's length: its size becomes
// firstListCount, the distance in elements that a recycled object jumps.
void DynamicScrollRect::Init(IEventDynamicScrollRect* owner, int startViewIndex,
                             const std::vector<GameObject*>& listFirstObjects, int startListIndex, int maxListCount,
                             float itemSize, float itemSpacing, int lineCount, float itemAnotherSize,
                             float itemAnotherSpacing, float startEventOffset, bool /*isStage*/) {
    listObjects.clear();
    listMaxCount = 0;
    firstListCount = 0;
    listStartIndex = 0;
    const float pitch = itemSize + itemSpacing;
    // A pitch of 0 would let the recycling passes spin without moving on.
    if (maxListCount < 0 || lineCount < 1 || startListIndex < 0 || !(pitch > 0.f)) {
        engine::Debug::LogError(engine::Format(
            "[DynamicScrollRect] Init refused on '{0}': {1} elements, {2} per line, start {3}, pitch {4}",
            gameObject()->name(), maxListCount, lineCount, startListIndex, pitch));
        return;
    }

    // One slot per element, most of them null when objects are fewer than elements.
    listObjects.assign(static_cast<std::size_t>(maxListCount), nullptr);
    eventObject = owner;
    // An owner that is an engine object is watched through its life token. Any other owner is held
    // by plain pointer with no such check, so it must outlive its use here.
    const auto* ownerObject = dynamic_cast<const engine::Object*>(owner);
    eventObjectIsSceneObject = ownerObject != nullptr;
    eventObjectLife = ownerObject ? ownerObject->lifeToken() : std::weak_ptr<const void>();
    listMaxCount = maxListCount;
    eachLineCount = lineCount;
    ItemSize = pitch;
    ItemAnotherSize = itemAnotherSize + itemAnotherSpacing;
    listStartEventOffset = startEventOffset;

    if (GameObject* c = content.get()) {
        auto& rect = c->transform().rectData();
        // With 10 elements, 3 per line and a pitch of 100, (10 - 1) / 3 + 1 gives 4 lines and a
        // length of 400.
        rect.sizeDelta = GetVector(ItemSize * static_cast<float>(LineCount(maxListCount, eachLineCount)));
        // Only the scroll axis keeps its offset.
        Vector3& local = c->transform().localPosition;
        if (horizontal) {
            rect.anchoredPosition.y = 0.f;
            local.y = 0.f;
        } else {
            rect.anchoredPosition.x = 0.f;
            local.x = 0.f;
        }
    } else {
        engine::Debug::LogError("[DynamicScrollRect] '" + gameObject()->name() + "' has no content rect");
    }

    // The first objects stand one spacing in from the content's edge; recycled ones later
    // stand at whole pitches.
    const float sign = static_cast<float>(OneOrMinusOne());
    const int count = static_cast<int>(listFirstObjects.size());
    float pos = sign * itemSpacing + ItemSize * sign * static_cast<float>(startListIndex);
    for (int i = 0; i < count; ++i) {
        if (i > 0 && Column(i) == 0) pos += ItemSize * sign;
        GameObject* item = listFirstObjects[static_cast<std::size_t>(i)];
        if (!item) continue;
        item->transform().localPosition =
            Vector3(GetVector(pos) + GetReverseVector(ItemAnotherSize * static_cast<float>(Column(i))));
        // With 5 objects for 20 elements and start 3, slots 3 to 7 are filled. When the objects
        // cover the whole list they take slots from 0, because adding the start would run past the
        // last slot.
        SetSlot(count < maxListCount ? startListIndex + i : i, item);
    }

    viewListSize = ItemSize * static_cast<float>(LineCount(count, eachLineCount));
    // A distance along the scroll, whichever way the items advance.
    viewStartPosition = ItemSize * static_cast<float>(startListIndex);
    listStartIndex = startListIndex;
    firstListCount = count;
    listViewStartIndex = startViewIndex;
}

// Once the slots are gone both recycling passes return at once, until the next Init.
void DynamicScrollRect::RemoveAllListObjects() {
    for (const auto& item : listObjects)
        if (GameObject* o = item.get()) engine::Destroy(o);
    listObjects.clear();
}

GameObject* DynamicScrollRect::GetFirstListItem() const { return Slot(listStartIndex); }

// Recycling waits for this flag, so Update moves no items before the base class has started.
void DynamicScrollRect::Start() {
    ScrollRect::Start();
    init = true;
}

void DynamicScrollRect::Update() {
    ScrollRect::Update();
    if (!init) return;
    const GameObject* c = content.get();
    if (!c || !c->transform().rect || GetDimension(c->transform().rect->sizeDelta) == 0.f) return;

    const float d = ScrolledDistance();
    // With pitch 100, window start 200, window length 600 and a view of 450, a distance of 360
    // reaches 810, past 800, and runs the end pass. With no event offset, a distance below 300
    // runs the start pass.
    if (d + GetViewSize() > viewStartPosition + viewListSize) {
        OnListAtEnd();
    } else if (d < viewStartPosition + ItemSize + listStartEventOffset) {
        OnListAtStart();
    }
}

Vector2 DynamicScrollRect::ViewRectSize() const {
    if (const auto size = engine::RectLayout::Size(*gameObject())) return *size;
    const engine::Transform& own = transform();
    return own.rect ? own.rect->sizeDelta : Vector2{};
}

float DynamicScrollRect::ScrolledDistance() const {
    const GameObject* c = content.get();
    if (!c || !c->transform().rect) return 0.f;
    // Both offsets are summed because the content's position may be split between them; the sign
    // then makes the result comparable with viewStartPosition.
    const Vector2 at = c->transform().rect->anchoredPosition + c->transform().localPosition.xy();
    return GetDimension(at) * static_cast<float>(ReverseOneOrMinusOne());
}

GameObject* DynamicScrollRect::Slot(int index) const {
    if (index < 0 || index >= static_cast<int>(listObjects.size())) return nullptr;
    return listObjects[static_cast<std::size_t>(index)].get();
}

void DynamicScrollRect::SetSlot(int index, GameObject* object) {
    // Objects given beyond the last element have no slot: they are never recycled.
    if (index < 0 || index >= static_cast<int>(listObjects.size())) return;
    listObjects[static_cast<std::size_t>(index)] = object;
}

GameObject* DynamicScrollRect::AskOwner(GameObject* replaceObj, int index) const {
    // The token is checked before the pointer is used, since the owner may have been destroyed
    // meanwhile. The null returned here ends the pass just as a refusal does.
    if (!eventObject || (eventObjectIsSceneObject && eventObjectLife.expired())) return nullptr;
    // A destroyed object counts as none.
    return engine::Ref<GameObject>(eventObject->GetReplaceObject(replaceObj, index)).get();
}

void DynamicScrollRect::Place(GameObject& item, float along, int index) const {
    item.transform().localPosition =
        Vector3(GetVector(along) + GetReverseVector(ItemAnotherSize * static_cast<float>(Column(index))));
}

// A refused element ends the pass without moving the window on, so that the element is
// asked for again on a later frame and the pitches after it keep their places.
void DynamicScrollRect::OnListAtEnd() {
    if (listObjects.empty()) return;
    const float sign = static_cast<float>(OneOrMinusOne());
    do {
        // The first object moves to just behind the last. With 8 objects, 2 per line and a start
        // of 4, slots 4 and 5 move to 12 and 13, then the window starts at 6.
        int index = listStartIndex + firstListCount;
        do {
            // The list may end in mid-line. The start index has then advanced but
            // viewStartPosition has not, which OnListAtStart allows for.
            if (index >= listMaxCount) return;
            GameObject* item = AskOwner(Slot(listStartIndex), index);
            if (!item) return;
            SetSlot(listStartIndex, nullptr);
            SetSlot(index, item);
            // Keeps the sibling order equal to the element order.
            item->transform().SetAsLastSibling();
            Place(*item, (viewStartPosition + viewListSize) * sign, index);
            ++listStartIndex;
            ++index;
        } while (Column(index) > 0);
        // Advances only after a full line, because every item of the line is placed from the same
        // window edge.
        viewStartPosition += ItemSize;
    } while (ScrolledDistance() + GetViewSize() >= viewStartPosition + viewListSize);
}

void DynamicScrollRect::OnListAtStart() {
    if (listObjects.empty()) return;
    const float sign = static_cast<float>(OneOrMinusOne());
    while (listStartIndex > 0) {
        const bool lineStart = Column(listStartIndex) == 0;
        // Steps back before placing, the reverse of the end pass, since the items go on the line
        // in front of the window.
        if (lineStart) viewStartPosition -= ItemSize;
        do {
            if (listStartIndex == 0) return;
            const int last = listStartIndex + firstListCount - 1;
            const int index = listStartIndex - 1;
            GameObject* item = AskOwner(Slot(last), index);
            // After a refusal in mid-line the step back is kept: part of the line already stands
            // there, and the next pass resumes without subtracting again.
            if (!item) {
                // Nothing of this line moved yet: the window stays where it was.
                if (lineStart && Column(listStartIndex) == 0) viewStartPosition += ItemSize;
                return;
            }
            SetSlot(last, nullptr);
            SetSlot(index, item);
            item->transform().SetAsFirstSibling();
            Place(*item, viewStartPosition * sign, index);
            --listStartIndex;
        } while (Column(listStartIndex) > 0);
        // Stops once the window begins before the scrolled distance; otherwise another line is
        // brought back.
        if (viewStartPosition < ScrolledDistance()) break;
    }
}

// One element per line holds until Init stores its own count. Init also reads the axis flag to
// choose which cross-axis offset of the content to zero.
DynamicScrollRectHorizontal::DynamicScrollRectHorizontal() {
    eachLineCount = 1;
    horizontal = true;
    vertical = false;
}

DynamicScrollRectVertical::DynamicScrollRectVertical() {
    eachLineCount = 1;
    horizontal = false;
    vertical = true;
}

// Sets the same values as DynamicScrollRectVertical, so these flags alone do not tell the two
// apart.
DynamicScrollRectVerticalReverse::DynamicScrollRectVerticalReverse() {
    eachLineCount = 1;
    horizontal = false;
    vertical = true;
}
