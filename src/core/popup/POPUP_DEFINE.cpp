/*
 * Keeps popup ids in one shared list whose back is the next to be shown: GetNextPopup takes the id
 * from there, PeekPopup only reads it. An id appended later therefore comes out before those
 * already waiting. Both give POPUP_NONE when the list is empty.
 */
#include "core/popup/POPUP_DEFINE.h"

#include <algorithm>
#include <string>

#include "engine/Debug.h"
#include "engine/StringFormat.h"

namespace {

void Erase(int popupID) {
    auto& list = POPUP_DEFINE::listPopup;
    if (const auto it = std::find(list.begin(), list.end(), popupID); it != list.end()) list.erase(it);
}

} // namespace

void POPUP_DEFINE::Add(int popupID) {
    engine::Debug::Log("[POPUP] Add : " + std::to_string(popupID));
    // An id already queued keeps its place, unlike with PushLast, which moves it to the back.
    if (!IsContain(popupID)) listPopup.push_back(popupID);
}

void POPUP_DEFINE::PushLast(int popupID) {
    Erase(popupID);
    listPopup.push_back(popupID);
}

// First means first to be taken, which is the back of the list: with [3, 5], AddFirst(3) gives [5,
// 3] and GetNextPopup returns 3.
void POPUP_DEFINE::AddFirst(int popupID) { PushLast(popupID); }

void POPUP_DEFINE::MoveLast(int popupID) {
    // An id that is not queued is ignored here, where PushLast would add it.
    if (IsContain(popupID)) PushLast(popupID);
}

void POPUP_DEFINE::Insert(int index, int popupID) {
    // An index equal to the count is valid and appends, making the id the next one taken; index 0
    // makes it the last.
    if (index < 0 || index > GetPopupCount()) {
        engine::Debug::LogError("[POPUP] Insert : index " + std::to_string(index) + " outside the queue of " +
                                std::to_string(GetPopupCount()) + ", popup " + std::to_string(popupID) +
                                " not queued");
        return;
    }
    listPopup.insert(listPopup.begin() + index, popupID);
}

void POPUP_DEFINE::Remove(int popupID) { Erase(popupID); }

bool POPUP_DEFINE::IsContain(int popupID) { return GetIndex(popupID) >= 0; }

int POPUP_DEFINE::GetIndex(int popupID) {
    const auto it = std::find(listPopup.begin(), listPopup.end(), popupID);
    return it == listPopup.end() ? -1 : static_cast<int>(it - listPopup.begin());
}

int POPUP_DEFINE::GetNextPopup() {
    if (listPopup.empty()) return POPUP_NONE;
    const int next = listPopup.back();
    listPopup.pop_back();
    return next;
}

int POPUP_DEFINE::PeekPopup() { return listPopup.empty() ? POPUP_NONE : listPopup.back(); }

void POPUP_DEFINE::Log() {
    for (int i = 0; i < GetPopupCount(); ++i)
        engine::Debug::Log(engine::Format("[POPUP_QUEUE] {0}  ID : {1}", i, listPopup[i]));
}

void POPUP_DEFINE::Print() {
    if (listPopup.empty()) {
        engine::Debug::Log("Empty");
        return;
    }
    std::string text;
    for (int i = 0; i < GetPopupCount(); ++i) text += engine::Format("[{0}] : {1}", i, listPopup[i]) + "\n";
    engine::Debug::Log(text);
}

void POPUP_DEFINE::ResetForTest() {
    listPopup.clear();
    currentPopupState = 0;
}
