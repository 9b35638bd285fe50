#pragma once
// The only way a touch reaches the board. A press remembers the cell under the pointer;
// the release decides whether a tap happens, on which cell, and what follows it: a move
// counted by the level session, a tutorial step advanced, the finale skipped, or a selected
// in-level item given up. It also holds the touch lock that the session, the tutorial and
// the item buttons consult. One per play scene.
#include "core/Singleton.h"
#include "engine/Time.h"

class TileBase;

class IngameTouchManager : public Singleton<IngameTouchManager> {
public:
    // A release on another cell this soon after the press is a slip, not a tap.
    static constexpr engine::Ticks kCrossCellTicks = engine::kTicksPerSecond / 10; // 0.1 s

    bool isLock = false;        // while set, a release never taps the board nor cancels an item
    int lastX = -1;             // the cell of the last press that hit the board
    int lastY = -1;
    // When that press came, on the engine's monotonic clock. A wall clock would let a clock
    // change (daylight saving, a time sync) turn a slip into a tap or a tap into nothing.
    engine::Ticks startTick = 0;

    void Lock() { isLock = true; }
    void Unlock() { isLock = false; }
    bool IsLock() const { return isLock; }

    // The press: remembers the board cell under the pointer, whatever the lock or the state.
    void MouseDownCheck();
    // The release: the tutorial and interface gates, the finale skip, the board tap, the item cancel.
    void CastRay();
    // A UI element of the current event system lies under the pointer.
    static bool IsPointerOverUIObject();

protected:
    void Update() override;

private:
    // The cell under the pointer through the main camera, or none.
    static TileBase* RayCastTile();
    static engine::Ticks Now();
};
