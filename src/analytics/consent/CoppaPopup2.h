#pragma once
// The birth-date picker of the age check: two wheels, months and years, each a list of
// rows that snaps to one row when the finger lets go. OK is pressable only with a real
// month and a real year chosen; the gate's callback hears true after OK, false after close.
//
// The month wheel wraps endlessly ("----", January ... December, "----", ...), so its stop
// index is any integer taken modulo 13. The year wheel runs from 1900 to this year, with a
// "----" row between 1971 and 1972 where it rests when opened and two empty rows at each end.
#include <functional>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "core/popup/PopupBase.h"
#include "engine/Math.h"
#include "engine/Routine.h"

namespace engine {
class Canvas;
class GameObject;
class ScrollRect;
class Text;
} // namespace engine

// One row of a wheel.
class CoppaScrollItem : public engine::Component {
public:
    engine::Text* txt = nullptr;

    // The text in the language's font and the given colour.
    void SetText(const std::string& text, engine::Color color);
    // The engine's text has no bold face: a bold row is drawn a size larger.
    void SetBold(bool bold);
    void SetColor(engine::Color color);
    bool IsBold() const { return bold_; }

private:
    bool bold_ = false;
    int normalSize_ = 0;
};

// Snaps a vertical wheel onto a row once a drag's fling has slowed down. The wheel's content
// offset (its anchored y, growing as the list moves up) centres row i at itemHeight * i +
// itemHeight / 2.
class ScrollSnaper : public engine::Component {
public:
    engine::ScrollRect* scroll = nullptr;
    float itemHeight = 0.f;
    float movementTreshold = 5.f; // closer than this to the target, the wheel jumps onto it
    float scrollSpeed = 0.2f;     // share of the remaining distance moved each frame
    float minimumSpeed = 4000.f;  // squared velocity below which the glide begins
    std::function<void()> OnBeginDrag;
    std::function<void(int)> OnStoped;
    bool useClamp = false;
    int clampMin = -1; // inclusive bounds of the stop row; -1 is no bound
    int clampMax = -1;

    static float indexToPosition(float itemHeight, int index) { return itemHeight * index + itemHeight / 2.f; }

    // The row a glide from offset y stops on: the nearer of the row under y and its
    // neighbour in the direction of travel (the neighbour on a tie).
    int StopRow(float y, float velocityY) const;
    // Back to a wheel at rest: no glide, no callbacks, no clamp.
    void ResetSnap();
    bool IsGliding() const { return gliding_; }

protected:
    void Awake() override;

private:
    void OnDragBegan();
    void OnDragged();
    void OnDragEnded();
    void StopGlide();
    engine::Routine Glide();

    engine::RoutineHandle glide_;
    bool gliding_ = false;
};

class CoppaPopup2 final : public PopupSingleton<CoppaPopup2>, public PopupParts {
public:
    static constexpr int YEAR_MIN = 1900;
    static constexpr int YEAR_SPLIT = 1972; // the "----" row sits between 1971 and 1972
    static constexpr int kMonthRows = 13;
    static constexpr const char* kNoChoice = "----";

    engine::Canvas* canvas = nullptr;
    engine::GameObject* btnON = nullptr;  // the pressable OK
    engine::GameObject* btnOFF = nullptr; // its greyed twin
    engine::Color colorText{0.12f, 0.15f, 0.25f};
    engine::Color colorLine{0.85f, 0.45f, 0.10f};
    float itemHeight = 70.f;
    engine::GameObject* contentMonth = nullptr;
    engine::ScrollRect* scrollMonth = nullptr;
    engine::GameObject* contentYear = nullptr;
    engine::ScrollRect* scrollYear = nullptr;
    // The last year offered: this year, read from the local clock at each showing.
    int YEAR_MAX = 0;
    std::vector<CoppaScrollItem*> listMonthSlot;
    std::vector<CoppaScrollItem*> listYearSlot;
    int indexSelectedMonth = -1;
    int indexSelectedYear = -1;
    int selectedMonth = 0; // 1 to 12; 0 none
    int selectedYear = 0;  // 0 none
    std::function<void(bool)> OnAcceptHandler;

    static void BuildTemplate(engine::GameObject& root);

    void ShowPopup(std::function<void(bool)> OnAccept);
    void OnClickOK();
    void OnClickClose();
    void Close();

    // The wheels' stops, by row index.
    void OnMonthStopped(int index);
    void OnYearStopped(int index);
    // The year a row of the year wheel stands for: 0 for "----", -1 for an empty row.
    int YearOfRow(int index) const;
    int YearRowCount() const { return YEAR_MAX - YEAR_MIN + 2 + 4; }
    int YearSplitRow() const { return YEAR_SPLIT - YEAR_MIN + 2; }
    static int NormalizeMonthIndex(int index);
    // The chosen pair is a birth month (not after the current one).
    bool HasValidChoice() const;
    void UpdateOKButton();

protected:
    void LateUpdate() override;

private:
    void BuildMonthWheel();
    void BuildYearWheel();
    CoppaScrollItem* MakeRow(engine::GameObject& content, int index, const std::string& text, engine::Color color);
    void Highlight(std::vector<CoppaScrollItem*>& rows, int index, bool on);
    void WrapMonthRows();
    engine::Routine PlaceWheelsNextFrame();
};
