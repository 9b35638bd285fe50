/*
 * Runs a month and year picker and hands its caller one yes-or-no answer. ShowPopup reads the
 * current year, rebuilds both wheels, greys OK and, a frame later, centres both "----" rows. From
 * then on ScrollSnaper drives each wheel: a drag's start drops the old highlight, its end starts a
 * glide, and the stop row comes back through OnStoped to OnMonthStopped or OnYearStopped, which
 * store the choice and refresh OK. OnClickOK saves the pair and answers true; OnClickClose answers
 * false. Rows and stops share ScrollSnaper::indexToPosition, so both must use the same itemHeight.
 */
#include "analytics/consent/CoppaPopup2.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "analytics/consent/CoppaGDPRChecker.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/PopupLayout.h"
#include "core/popup/PopupTween.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "engine/StringFormat.h"
#include "engine/UIControls.h"
#include "social/FacebookManager.h"

namespace {

// Odd, so that one row lies exactly under the band; at an itemHeight of 70 the viewport is 350
// high.
constexpr int kVisibleRows = 5;
constexpr float kWheelWidth = 230.f;
constexpr int kBoldSizeStep = 6;

struct Wheel {
    engine::GameObject* content = nullptr;
    engine::ScrollRect* scroll = nullptr;
};

// A wheel: a masked viewport of five rows with the selection band across its middle row,
// and the content that moves under drags. The content's top edge sits at the viewport's
// middle moved by the content offset, so an offset of itemHeight * (i + 0.5) centres row i.
Wheel BuildWheel(engine::GameObject& body, std::string name, engine::Vector2 position, float itemHeight, bool endless) {
    engine::GameObject* view =
        PopupLayout::Place(body, std::move(name), position, {kWheelWidth, itemHeight * kVisibleRows});
    view->AddComponent<engine::Image>()->sprite = "wheel_bg";
    view->AddComponent<engine::RectMask2D>();
    engine::GameObject* band = PopupLayout::Place(*view, "Band", {0.f, 0.f}, {kWheelWidth, itemHeight});
    auto* bandImage = band->AddComponent<engine::Image>();
    bandImage->sprite = "wheel_band";
    // The band covers the middle of the viewport, so it must let through the presses that start a
    // drag.
    bandImage->raycastTarget = false;

    engine::GameObject* content = engine::GameObject::CreateUI("Content", view);
    engine::RectData& rect = content->transform().rectData();
    // With the pivot on the top edge, a new height extends the list downwards and the offset keeps
    // its meaning; BuildYearWheel relies on this when it resizes its content.
    rect.pivot = {0.5f, 1.f};
    rect.sizeDelta = {kWheelWidth, itemHeight * CoppaPopup2::kMonthRows};
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    scroll->content = content;
    scroll->horizontal = false;
    scroll->vertical = true;
    // The month wheel has no ends; the year wheel stops at its first and last rows.
    scroll->movementType =
        endless ? engine::ScrollRect::MovementType::Unrestricted : engine::ScrollRect::MovementType::Clamped;
    view->AddComponent<ScrollSnaper>()->scroll = scroll;
    return {content, scroll};
}

float& ContentOffset(engine::GameObject& content) { return content.transform().rectData().anchoredPosition.y; }

} // namespace

// ---- rows ----

void CoppaScrollItem::SetText(const std::string& text, engine::Color color) {
    if (!txt) return;
    txt->text = text;
    if (const LocaleManager* locale = LocaleManager::Instance()) locale->UpdateFont(txt);
    SetColor(color);
}

void CoppaScrollItem::SetBold(bool bold) {
    if (!txt) return;
    // The size is captured once, with 0 meaning not yet, and both sizes come from it, so repeated
    // calls do not add up: 34 goes to 40 and back to 34.
    if (normalSize_ == 0) normalSize_ = txt->fontSize;
    bold_ = bold;
    txt->fontSize = bold ? normalSize_ + kBoldSizeStep : normalSize_;
}

void CoppaScrollItem::SetColor(engine::Color color) {
    if (txt) txt->color = color;
}

// ---- snapping ----

void ScrollSnaper::Awake() {
    if (!scroll) scroll = GetComponent<engine::ScrollRect>();
    if (!scroll) return;
    const engine::Ref<ScrollSnaper> self(this);
    // The listeners hold the snaper weakly: once it is gone they do nothing.
    scroll->onBeginDrag.AddListener([self](const engine::PointerEventData&) {
        if (ScrollSnaper* live = self.get()) live->OnDragBegan();
    });
    scroll->onDrag.AddListener([self](const engine::PointerEventData&) {
        if (ScrollSnaper* live = self.get()) live->OnDragged();
    });
    scroll->onEndDrag.AddListener([self](const engine::PointerEventData&) {
        if (ScrollSnaper* live = self.get()) live->OnDragEnded();
    });
}

// The wheel builders call this before they set callbacks and bounds, since it wipes them;
// itemHeight and the speeds are kept.
void ScrollSnaper::ResetSnap() {
    StopGlide();
    OnBeginDrag = nullptr;
    OnStoped = nullptr;
    useClamp = false;
    clampMin = clampMax = -1;
    if (scroll) scroll->StopMovement();
}

void ScrollSnaper::StopGlide() {
    if (!gliding_) return;
    StopCoroutine(glide_);
    gliding_ = false;
}

// The glide is stopped before the owner is told, so it can neither pull the content from under the
// finger nor report a stop in mid-drag.
void ScrollSnaper::OnDragBegan() {
    StopGlide();
    if (OnBeginDrag) OnBeginDrag();
}

void ScrollSnaper::OnDragged() { StopGlide(); }

void ScrollSnaper::OnDragEnded() {
    StopGlide();
    // The flag goes up before the routine starts: if the glide ended within StartCoroutine,
    // setting it afterwards would leave it true with no glide behind it.
    gliding_ = true;
    glide_ = StartCoroutine(Glide());
}

int ScrollSnaper::StopRow(float y, float velocityY) const {
    if (itemHeight <= 0.f) return 0;
    // For an offset of 200 and rows of 70, k is 2, centred at 175 and 25 away. With the list
    // moving up, n is 3, centred at 245 and 45 away, so row 2 wins.
    int k = static_cast<int>(y / itemHeight); // toward zero
    // Below zero the cut towards zero lands a row short, and the k - 1 neighbour makes up for it:
    // -100 gives k = -1, 65 away, and n = -2, 5 away, so the stop is -2.
    int n = velocityY > 0.f ? k + 1 : k - 1;
    if (useClamp && clampMin != -1 && clampMax != -1) {
        // Both candidates are clamped, so whichever wins lies within the bounds.
        k = engine::Mathf::Clamp(k, clampMin, clampMax);
        n = engine::Mathf::Clamp(n, clampMin, clampMax);
    }
    const float toK = std::fabs(y - indexToPosition(itemHeight, k));
    const float toN = std::fabs(y - indexToPosition(itemHeight, n));
    return toK < toN ? k : n;
}

engine::Routine ScrollSnaper::Glide() {
    // The wheel's own inertia carries the fling until it has slowed down.
    while (scroll && scroll->content) {
        const engine::Vector2 v = scroll->velocity;
        // Compared with the squared speed, so 4000 stands for a speed of about 63.
        if (v.x * v.x + v.y * v.y <= minimumSpeed) break;
        co_await engine::NextFrame{};
    }
    // If the wheel went away during the wait, OnStoped is not called and the choice stays as it
    // was.
    if (!scroll || !scroll->content) {
        gliding_ = false;
        co_return;
    }
    engine::GameObject& content = *scroll->content.get();
    // The row is chosen once, from the offset and direction at this moment; the loop below only
    // closes the distance.
    const int row = StopRow(ContentOffset(content), scroll->velocity.y);
    const float target = indexToPosition(itemHeight, row);
    for (;;) {
        float& y = ContentOffset(content);
        if (std::fabs(y - target) <= movementTreshold) {
            y = target;
            scroll->velocity = {};
            // Cleared before the callback, so that IsGliding is already false for the listener and
            // a StopGlide from there does not try to stop this very routine.
            gliding_ = false;
            if (OnStoped) OnStoped(row);
            co_return;
        }
        // Each frame closes a fixed share of what is left, which alone would never arrive;
        // movementTreshold ends it. With 0.2 and 5, a wheel 35 away takes nine steps (28, 22.4,
        // down to 4.7) and is then set exactly on the row.
        y = engine::Mathf::Lerp(y, target, scrollSpeed);
        co_await engine::NextFrame{};
    }
}

// ---- popup ----

void CoppaPopup2::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<CoppaPopup2>();
    popup->canvas = root.AddComponent<engine::Canvas>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {640.f, 860.f});
    // Over whatever lies below, taking its presses: the picker waits for OK or close.
    engine::GameObject* shade = engine::GameObject::CreateUI("Shade", frame.Switch);
    shade->transform().SetAsFirstSibling();
    PopupLayout::Stretch(*shade);
    shade->AddComponent<engine::Image>()->sprite = "popup_blocker";

    engine::GameObject& body = *frame.MainBG;
    PopupLayout::AddLocaleText(body, "Title", "Popup_Title_Birth", {0.f, 262.f}, {500.f, 70.f}, 38);
    PopupLayout::AddLocaleText(body, "Message", "Popup_Description_Birth", {0.f, 192.f}, {540.f, 80.f}, 26);
    // The viewports are sized here once, while rows and snapers read itemHeight at each showing,
    // so a later change of itemHeight would leave the two out of step.
    const float rowHeight = popup->itemHeight;
    const Wheel month = BuildWheel(body, "MonthWheel", {-135.f, -40.f}, rowHeight, true);
    popup->contentMonth = month.content;
    popup->scrollMonth = month.scroll;
    const Wheel year = BuildWheel(body, "YearWheel", {135.f, -40.f}, rowHeight, false);
    popup->contentYear = year.content;
    popup->scrollYear = year.scroll;

    engine::Button* ok = PopupLayout::AddButton(body, "OKButton", "btn_ok", {0.f, -300.f}, {280.f, 90.f}, *popup,
                                                &CoppaPopup2::OnClickOK);
    PopupLayout::AddLocaleText(*ok->gameObject(), "Label", "Popup_Button_OK", {0.f, 0.f}, {260.f, 80.f}, 32);
    popup->btnON = ok->gameObject();
    // Same place and size as the pressable OK, but with no button on it; UpdateOKButton shows one
    // of the two at a time.
    popup->btnOFF = PopupLayout::Place(body, "OKButtonOff", {0.f, -300.f}, {280.f, 90.f});
    popup->btnOFF->AddComponent<engine::Image>()->sprite = "btn_ok_off";
    PopupLayout::AddLocaleText(*popup->btnOFF, "Label", "Popup_Button_OK", {0.f, 0.f}, {260.f, 80.f}, 32);
    // Inside the body's top-right corner, clear of its rounded frame (the body is 640 x 860).
    engine::Button* close = PopupLayout::AddButton(body, "CloseButton", "btn_close", {225.f, 340.f}, {80.f, 80.f},
                                                   *popup, &CoppaPopup2::OnClickClose);
    PopupLayout::AddText(*close->gameObject(), "Label", "X", {0.f, 0.f}, {70.f, 70.f}, 40);
    frame.tween->Button1 = ok->gameObject();
    frame.tween->CloseButton = close->gameObject();
}

void CoppaPopup2::ShowPopup(std::function<void(bool)> OnAccept) {
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventCoppa(0);
    OnAcceptHandler = std::move(OnAccept);
    // Must come before BuildYearWheel: YearOfRow and YearRowCount both work from YEAR_MAX.
    YEAR_MAX = static_cast<int>(CoppaGDPRChecker::CurrentLocalMonth().year());
    selectedMonth = 0;
    selectedYear = 0;
    BuildMonthWheel();
    BuildYearWheel();
    UpdateOKButton();
    if (Switch) Switch->SetActive(true);
    if (popupTween) popupTween->ShowPopup();
    StartCoroutine(PlaceWheelsNextFrame());
}

CoppaScrollItem* CoppaPopup2::MakeRow(engine::GameObject& content, int index, const std::string& text,
                                      engine::Color color) {
    engine::GameObject* row = engine::GameObject::CreateUI("Row" + std::to_string(index), &content);
    engine::RectData& rect = row->transform().rectData();
    rect.anchorMin = rect.anchorMax = {0.5f, 1.f};
    rect.sizeDelta = {kWheelWidth, itemHeight};
    // Rows hang from the content's top edge, so y is negative: row 0 is at -35 and row 3 at -245
    // for a height of 70.
    rect.anchoredPosition = {0.f, -ScrollSnaper::indexToPosition(itemHeight, index)};
    row->transform().localScale = {1.f, 1.f, 1.f};
    auto* item = row->AddComponent<CoppaScrollItem>();
    item->txt = PopupLayout::AddText(*row, "Text", "", {0.f, 0.f}, {kWheelWidth, itemHeight}, 34);
    item->SetText(text, color);
    return item;
}

void CoppaPopup2::BuildMonthWheel() {
    // Rows are made anew at each showing, so month names follow the current language. The list is
    // cleared along with them, as its pointers must not outlive the rows.
    for (CoppaScrollItem* row : listMonthSlot) engine::Destroy(row->gameObject());
    listMonthSlot.clear();
    if (!contentMonth) return;
    const LocaleManager* locale = LocaleManager::Instance();
    for (int i = 0; i < kMonthRows; ++i) {
        if (i == 0) {
            listMonthSlot.push_back(MakeRow(*contentMonth, i, kNoChoice, colorLine));
            continue;
        }
        // The row index is the month number: row 3 asks for the key ending in 03. Without a
        // LocaleManager the key itself is shown.
        const std::string key = engine::Format("Popup_Description_Month_Abbreviation_{0:00}", i);
        listMonthSlot.push_back(MakeRow(*contentMonth, i, locale ? locale->GetStr(key) : key, colorText));
    }
    if (ScrollSnaper* snaper = scrollMonth ? scrollMonth->GetComponent<ScrollSnaper>() : nullptr) {
        // No clamp is set after this reset, because the endless wheel may stop on any integer row.
        snaper->ResetSnap();
        snaper->itemHeight = itemHeight;
        const engine::Ref<CoppaPopup2> self(this);
        snaper->OnStoped = [self](int index) {
            if (CoppaPopup2* live = self.get()) live->OnMonthStopped(index);
        };
        // Only the highlight goes when a drag starts; selectedMonth keeps its value until the next
        // stop.
        snaper->OnBeginDrag = [self] {
            if (CoppaPopup2* live = self.get()) live->Highlight(live->listMonthSlot, live->indexSelectedMonth, false);
        };
    }
    indexSelectedMonth = 0;
}

int CoppaPopup2::YearOfRow(int index) const {
    if (index < 2) return -1;
    // Row 2 is 1900 and row 73 is 1971. Row 74 gives c = 1972, the "----" row, which pushes later
    // years down by one: row 75 gives c = 1973 and so the year 1972.
    const int c = YEAR_MIN + index - 2;
    if (c == YEAR_SPLIT) return 0;
    const int year = c > YEAR_SPLIT ? c - 1 : c;
    return year > YEAR_MAX ? -1 : year;
}

void CoppaPopup2::BuildYearWheel() {
    for (CoppaScrollItem* row : listYearSlot) engine::Destroy(row->gameObject());
    listYearSlot.clear();
    if (!contentYear) return;
    // With YEAR_MAX at 2024 this is 130: 125 years, the "----" row and four empty rows.
    const int rows = YearRowCount();
    for (int i = 0; i < rows; ++i) {
        const int year = YearOfRow(i);
        if (year == 0)
            listYearSlot.push_back(MakeRow(*contentYear, i, kNoChoice, colorLine));
        else
            listYearSlot.push_back(MakeRow(*contentYear, i, year > 0 ? std::to_string(year) : "", colorText));
    }
    // BuildWheel sized the content for 13 rows; a clamped ScrollRect takes its range from the
    // content's size, so the real height is needed to reach the later years.
    contentYear->transform().rectData().sizeDelta = {kWheelWidth, itemHeight * static_cast<float>(rows)};
    indexSelectedYear = YearSplitRow();
    if (ScrollSnaper* snaper = scrollYear ? scrollYear->GetComponent<ScrollSnaper>() : nullptr) {
        snaper->ResetSnap();
        snaper->itemHeight = itemHeight;
        snaper->useClamp = true;
        snaper->clampMin = 2;
        snaper->clampMax = rows - 2;
        const engine::Ref<CoppaPopup2> self(this);
        snaper->OnStoped = [self](int index) {
            if (CoppaPopup2* live = self.get()) live->OnYearStopped(index);
        };
        snaper->OnBeginDrag = [self] {
            if (CoppaPopup2* live = self.get()) live->Highlight(live->listYearSlot, live->indexSelectedYear, false);
        };
    }
}

engine::Routine CoppaPopup2::PlaceWheelsNextFrame() {
    co_await engine::NextFrame{};
    // For rows of 70 the month offset becomes 35, centring row 0, and the year offset 70 * 74 + 35
    // = 5215, centring row 74. No stop is reported, which fits the choices ShowPopup set to 0.
    if (contentMonth) ContentOffset(*contentMonth) = itemHeight * 0.5f;
    if (contentYear) ContentOffset(*contentYear) = itemHeight * static_cast<float>(YearSplitRow()) + itemHeight * 0.5f;
    WrapMonthRows();
}

void CoppaPopup2::Highlight(std::vector<CoppaScrollItem*>& rows, int index, bool on) {
    if (index < 0 || index >= static_cast<int>(rows.size())) return;
    rows[static_cast<std::size_t>(index)]->SetBold(on);
    rows[static_cast<std::size_t>(index)]->SetColor(on ? colorLine : colorText);
}

int CoppaPopup2::NormalizeMonthIndex(int index) {
    // C++ gives a negative number a remainder of zero or below, so the sign is taken off first: -1
    // gives 13 - 1 = 12. The outer remainder serves exact multiples: -13 gives 13, then 0.
    if (index < 0) return (kMonthRows - (-index % kMonthRows)) % kMonthRows;
    return index % kMonthRows;
}

void CoppaPopup2::OnMonthStopped(int index) {
    // Stops count on through the turns of the wheel: 14 is January again. A result of 0 is "----",
    // which withdraws the month and greys OK.
    const int month = NormalizeMonthIndex(index);
    indexSelectedMonth = month;
    Highlight(listMonthSlot, month, true);
    engine::Debug::Log("REAL : " + std::to_string(month));
    selectedMonth = month;
    UpdateOKButton();
}

void CoppaPopup2::OnYearStopped(int index) {
    if (index < 2) return;
    const int year = YearOfRow(index);
    if (year == 0) {
        engine::Debug::Log("Year : ---");
        selectedYear = 0;
    } else if (year < 0) {
        return; // the empty rows past the ends
    } else {
        engine::Debug::Log("Year : " + std::to_string(year));
        selectedYear = year;
    }
    indexSelectedYear = index;
    Highlight(listYearSlot, index, true);
    UpdateOKButton();
}

bool CoppaPopup2::HasValidChoice() const {
    // The month is checked before it is built into a date below, and the year test also refuses 0,
    // the value for no choice.
    if (selectedMonth < 1 || selectedMonth > 12 || selectedYear < YEAR_MIN) return false;
    // This year's later months are no birth month yet.
    const std::chrono::year_month now = CoppaGDPRChecker::CurrentLocalMonth();
    const std::chrono::year_month chosen{std::chrono::year{selectedYear},
                                         std::chrono::month{static_cast<unsigned>(selectedMonth)}};
    // Years are compared first, then months: in May 2024, December 2023 and May 2024 pass, June
    // 2024 does not.
    return chosen <= now;
}

void CoppaPopup2::UpdateOKButton() {
    const bool on = HasValidChoice();
    if (btnON) btnON->SetActive(on);
    if (btnOFF) btnOFF->SetActive(!on);
}

void CoppaPopup2::OnClickOK() {
    if (!IsOpen() || !HasValidChoice()) return;
    CoppaGDPRChecker* gate = CoppaGDPRChecker::Instance();
    // Without the gate the pair cannot be saved, so the popup stays open and keeps its callback.
    if (!gate) return;
    gate->SaveCoppaYearMonth(selectedYear, selectedMonth);
    // The callback is taken out and the member emptied before it runs, so it cannot run twice even
    // if it reaches OnClickClose while the popup is still open.
    std::function<void(bool)> handler = std::move(OnAcceptHandler);
    OnAcceptHandler = nullptr;
    if (handler) handler(true);
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventCoppa(1);
    Close();
}

void CoppaPopup2::OnClickClose() {
    if (!IsOpen()) return;
    std::function<void(bool)> handler = std::move(OnAcceptHandler);
    OnAcceptHandler = nullptr;
    if (handler) handler(false);
    Close();
}

// Only hides the popup and does not answer the caller, so both click handlers run the callback
// first. Rows and choices stay until the next ShowPopup.
void CoppaPopup2::Close() {
    if (Switch) Switch->SetActive(false);
}

void CoppaPopup2::LateUpdate() { WrapMonthRows(); }

// The endless month wheel: each of its 13 rows sits at the place of its index, modulo 13,
// nearest to the row under the middle of the wheel, so the list reads on past its ends.
void CoppaPopup2::WrapMonthRows() {
    if (!contentMonth || listMonthSlot.empty() || !IsOpen()) return;
    // The inverse of indexToPosition: offset 35 gives 0 and offset 105 gives 1.
    const float centre = ContentOffset(*contentMonth) / itemHeight - 0.5f;
    const int middle = static_cast<int>(std::lround(centre));
    for (int i = 0; i < static_cast<int>(listMonthSlot.size()); ++i) {
        // The places run from middle - 6 to middle + 6. With the middle at 0, row 12 gets -6 + 18
        // % 13 = -1, just above "----", and row 7 gets -6 + 13 % 13 = -6.
        int place = middle - kMonthRows / 2 + NormalizeMonthIndex(i - (middle - kMonthRows / 2));
        listMonthSlot[static_cast<std::size_t>(i)]->transform().rectData().anchoredPosition.y =
            -ScrollSnaper::indexToPosition(itemHeight, place);
    }
}
