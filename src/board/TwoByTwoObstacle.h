#pragma once
// The anchor and its quarters, shared by every piece that covers two by two cells (cans,
// large pumpkins, 2×2 bring-downs). Each covered cell holds its own object of the piece's
// class so the board's per-cell rules see the piece there; the left-bottom one (the anchor)
// carries the look and the counters, the other three hand taps (and, for the pieces that
// take hits, hits and passes) to it.
//
// A class template over the piece so that `startingBlock`, `Anchor()` and `Quarters()` hand
// back the piece's own class, and over the base the piece's kind shares with its one-cell
// fellows (the 2×2 bring-down falls as a BringDownPiece).
#include <utility>
#include <vector>

#include "board/ObstacleBlock.h"
#include "engine/Routine.h"

template <class Piece, class Base = ObstacleBlock>
class TwoByTwoObstacle : public Base {
public:
    bool isBaseBlock = false;     // this object is the anchor
    int posIdx = 0;               // quarter 0..3: left-bottom, left-top, right-bottom, right-top
    engine::Ref<Piece> startingBlock; // the anchor

    // A tap on a quarter is a tap on the anchor; either way it makes no move.
    bool ClickBlock() override {
        Piece* anchor = Anchor();
        if (anchor && anchor != this) return anchor->ClickBlock();
        this->PlayTouchFail();
        return false;
    }

protected:
    using Base::Base;

    // From SetData: `level` is the quarter; the anchor is looked up again in SetXY.
    void SetQuarter(int level) {
        isBaseBlock = level == 0;
        posIdx = level;
        startingBlock = nullptr;
    }
    // From SetXY: a quarter finds the anchor of its class in the anchor's cell, if any.
    void LinkAnchor(int x, int y) { startingBlock = isBaseBlock ? Self() : FindAnchor(posIdx, x, y); }

    Piece* Anchor() const { return isBaseBlock ? Self() : startingBlock.get(); }

    // The blocks of the other three cells that are quarters of this anchor.
    std::vector<Piece*> Quarters() const {
        std::vector<Piece*> quarters;
        for (const auto& [dx, dy] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{1, 1}})
            if (auto* quarter = dynamic_cast<Piece*>(Base::BlockAt(this->col + dx, this->row + dy));
                quarter && quarter->startingBlock.get() == Self())
                quarters.push_back(quarter);
        return quarters;
    }

    // ---- the pieces that take hits (cans, large pumpkins): Piece::AltPangFX is their pass ----
    // The pang pass: the anchor runs the piece's pass, then leaves with its last count or
    // goes back to idle. A quarter settles nothing.
    bool SettleOnAnchor() {
        if (!isBaseBlock) return false;
        Self()->AltPangFX();
        if (Self()->remainCount <= 0) {
            this->SetBlockState(BLOCK_STATE_TYPE::PANG);
            return true;
        }
        this->SetBlockState(BLOCK_STATE_TYPE::IDLE);
        return false;
    }
    // A blast's effect: the anchor runs the pass `seconds` later. A late effect on a piece
    // already back in the pool has nothing left to hit.
    void PassOnAnchorAfter(double seconds) {
        Piece* anchor = Anchor();
        if (anchor && this->gameObject()->activeInHierarchy() && anchor->gameObject()->activeInHierarchy())
            anchor->StartCoroutine(anchor->PassAfter(seconds));
    }
    // In Piece::AltPangFX: a quarter hands the pass to the anchor. True when it did.
    bool HandPassToAnchor() {
        if (isBaseBlock) return false;
        if (Piece* anchor = Anchor()) anchor->AltPangFX();
        return true;
    }

private:
    Piece* Self() const { return static_cast<Piece*>(const_cast<TwoByTwoObstacle*>(this)); }

    static Piece* FindAnchor(int quarter, int x, int y) {
        static constexpr int kAnchorDx[] = {0, 0, -1, -1};
        static constexpr int kAnchorDy[] = {0, -1, 0, -1};
        if (quarter < 1 || quarter > 3) return nullptr;
        return dynamic_cast<Piece*>(Base::BlockAt(x + kAnchorDx[quarter], y + kAnchorDy[quarter]));
    }

    engine::Routine PassAfter(double seconds) {
        co_await engine::WaitForSeconds(seconds);
        Self()->AltPangFX();
    }
};
