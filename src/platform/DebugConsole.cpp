/*
 * Shows the engine's recent log lines in a panel over the game. Start has the log keep its lines
 * and builds the overlay, hidden, once for each engine. F1 and Toggle both flip the panel's active
 * flag, which is the only record of whether the console is shown. The label's text is rebuilt on
 * demand, when the panel is visible or LogText is called, and only if the log's serial has moved
 * on.
 */
#include "platform/DebugConsole.h"

#include <algorithm>
#include <utility>

#include "engine/Canvas.h"
#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Renderers.h"
#include "engine/UIControls.h"

namespace platform {
namespace {

engine::GameObject* Placed(std::string name, engine::GameObject& parent, engine::Vector2 position,
                           engine::Vector2 size) {
    engine::GameObject* object = engine::GameObject::CreateUI(std::move(name), &parent);
    object->transform().rectData().anchoredPosition = position;
    object->transform().rectData().sizeDelta = size;
    return object;
}

// Takes the tail of the kept lines: of 200 it joins those at index 160 to 199, of 12 it joins them
// all. The size is compared first because the unsigned subtraction would wrap round for a short
// log.
std::string JoinedRecentLines() {
    const std::vector<engine::LogLine> lines = engine::Debug::RecentLines();
    const std::size_t first = lines.size() > DesktopDebugConsole::kShownLines
                                  ? lines.size() - DesktopDebugConsole::kShownLines
                                  : 0;
    std::string text;
    for (std::size_t i = first; i < lines.size(); ++i) {
        if (!text.empty()) text += '\n';
        text += lines[i].text;
    }
    return text;
}

// Lives on the overlay: F1 shows or hides the panel, and the shown log follows new lines.
class DebugConsoleView final : public engine::Component {
public:
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::Text> label;
    // The log's serial when the label was last filled; Refresh compares against it.
    std::uint64_t shownSerial = 0;

    void Refresh() {
        engine::Text* text = label.get();
        if (!text) return;
        const std::uint64_t serial = engine::Debug::RecentLineSerial();
        // Avoids joining the lines again on each frame when nothing was logged. An empty label is
        // filled regardless, since a new view's serial of 0 could equal the log's without any text
        // having been set.
        if (serial == shownSerial && !text->text.empty()) return;
        shownSerial = serial;
        text->text = JoinedRecentLines();
    }

protected:
    void Update() override {
        // The key is read here on the root, which stays active, because a component on the hidden
        // panel would get no Update to show it again. The refresh comes after the switch, so a
        // panel just opened has current text in the same frame.
        if (engine::Input::GetKeyDown(engine::KeyCode::F1))
            if (engine::GameObject* shown = panel.get()) shown->SetActive(!shown->activeSelf());
        if (engine::GameObject* shown = panel.get(); shown && shown->activeSelf()) Refresh();
    }
};

} // namespace

// The engine owns these objects and may destroy them first, so users of the view look each Ref up
// and test it for null. The header can hold this type merely declared because shared_ptr allows an
// incomplete type there.
struct DesktopDebugConsole::View {
    engine::Ref<engine::GameObject> root;
    engine::Ref<DebugConsoleView> component;
};

std::unique_ptr<DebugConsole> DebugConsole::CreateDesktop() { return std::make_unique<DesktopDebugConsole>(); }

DesktopDebugConsole::~DesktopDebugConsole() {
    if (view_ && engine::Engine::HasCurrent())
        if (engine::GameObject* root = view_->root.get()) engine::Destroy(root);
}

// started_ guards only the log setup. Called without an engine, Start still marks the console as
// started, and a later call with an engine builds the overlay.
void DesktopDebugConsole::Start() {
    if (!started_) {
        started_ = true;
        // Asked for before the first message, so that message can be among the kept lines.
        engine::Debug::KeepRecentLines(kKeptLines);
        engine::Debug::Log("[DebugConsole] started: F1 shows the log");
    }
    // The overlay goes with its engine; a console started again in a new one builds it anew.
    if ((!view_ || !view_->root.get()) && engine::Engine::HasCurrent()) BuildOverlay();
}

void DesktopDebugConsole::BuildOverlay() {
    engine::GameObject* root = engine::GameObject::CreateUI(std::string(kOverlayName));
    engine::RectData& rect = root->transform().rectData();
    rect.anchorMin = {0.f, 0.f};
    rect.anchorMax = {1.f, 1.f};
    rect.sizeDelta = {0.f, 0.f};
    root->AddComponent<engine::Canvas>()->sortingOrder = kOverlaySortingOrder;

    engine::GameObject* panel = Placed("Panel", *root, {0.f, 0.f}, {680.f, 1100.f});
    // Dark and see-through: the game stays visible behind the log, and presses stop here.
    panel->AddComponent<engine::Image>()->color = engine::Color(0.f, 0.f, 0.f, 0.78f);
    engine::Text* title = Placed("Title", *panel, {0.f, 520.f}, {640.f, 40.f})->AddComponent<engine::Text>();
    title->text = "Debug console (F1)";
    title->fontSize = 28;
    title->color = engine::Color(1.f, 0.8f, 0.3f);
    title->raycastTarget = false;
    engine::Text* label = Placed("LogString", *panel, {0.f, 10.f}, {650.f, 960.f})->AddComponent<engine::Text>();
    label->fontSize = 16;
    // Text is aligned to the bottom, where the newest line stands.
    label->alignment = engine::TextAnchor::LowerLeft;
    label->color = engine::Color(0.9f, 0.95f, 0.9f);
    label->raycastTarget = false;

    engine::GameObject* send = Placed(std::string(kSendLogButtonName), *panel, {0.f, -510.f}, {260.f, 60.f});
    auto* sendImage = send->AddComponent<engine::Image>();
    sendImage->sprite = "btn_ok";
    auto* button = send->AddComponent<engine::Button>();
    button->targetGraphic = sendImage;
    engine::Text* caption = Placed("Text", *send, {0.f, 0.f}, {260.f, 60.f})->AddComponent<engine::Text>();
    caption->text = "Send log";
    caption->fontSize = 26;
    caption->raycastTarget = false;
    // Captures the console itself, so the overlay must not outlive it; the destructor destroys the
    // root for that reason.
    button->onClick.AddListener([this] { SendLogPressed.Invoke(); });

    auto* component = root->AddComponent<DebugConsoleView>();
    component->panel = panel;
    component->label = label;
    // Only the panel is hidden. The root must stay active for the view to go on receiving Update
    // and hear F1.
    panel->SetActive(false);
    engine::DontDestroyOnLoad(root);
    // Replaces any view left from an earlier engine, whose Refs no longer lead to live objects.
    view_ = std::make_shared<View>();
    view_->root = root;
    view_->component = component;
}

void DesktopDebugConsole::Toggle() {
    if (!started_) return;
    if (!view_ || !view_->component.get()) return;
    if (engine::GameObject* panel = view_->component->panel.get()) {
        panel->SetActive(!panel->activeSelf());
        // Fills the label at once, so a caller that opens the console needn't wait for the next
        // Update to see current lines.
        if (panel->activeSelf()) view_->component->Refresh();
    }
}

bool DesktopDebugConsole::IsShown() const {
    if (!view_ || !view_->component.get()) return false;
    const engine::GameObject* panel = view_->component->panel.get();
    return panel && panel->activeSelf();
}

// Refreshes even while the panel is hidden, so the text is current without the console having been
// opened. Before the overlay exists the result is empty.
std::string DesktopDebugConsole::LogText() {
    if (!view_ || !view_->component.get()) return {};
    view_->component->Refresh();
    const engine::Text* label = view_->component->label.get();
    return label ? label->text : std::string();
}

} // namespace platform
