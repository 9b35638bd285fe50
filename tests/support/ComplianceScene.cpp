/*
 * Builds a small scene in code around the child-privacy module and gives the test pointers into
 * it. The helpers make the UI elements, and LoadComplianceScene assembles them from the canvas
 * inwards, connects the controls to the COPPAManager and then hands views, lists and connector to
 * the managers. Object names matter, because they form the paths in ComplianceScene that tests
 * press. The builder and the end event both write to the caller's struct by reference.
 */
#include "support/ComplianceScene.h"

#include <string>

#include "core/Version_PL.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"

namespace testing_support {

namespace {

using engine::GameObject;

// Makes a UI object of fixed size, offset by `at` from its anchor; without `at` the offset is
// zero, as for the two views.
GameObject* Rect(const std::string& name, GameObject* parent, engine::Vector2 size, engine::Vector2 at = {}) {
    GameObject* o = GameObject::CreateUI(name, parent);
    o->transform().rectData().sizeDelta = size;
    o->transform().rectData().anchoredPosition = at;
    return o;
}

// The anchors run from the parent's corner (0, 0) to (1, 1) and the last two pairs are zero, so
// the object takes the parent's full size without a margin.
GameObject* Stretched(const std::string& name, GameObject* parent) {
    GameObject* o = GameObject::CreateUI(name, parent);
    o->transform().rectData() = {{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 0.f}};
    return o;
}

// The label covers its whole parent, so it must not be a raycast target: on a button it would
// otherwise lie exactly where PressButton aims, at the centre.
engine::Text* Label(GameObject* parent, const std::string& text, int size,
                    engine::Color color = engine::Color::black()) {
    auto* label = Stretched("Text", parent)->AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = size;
    label->color = color;
    label->raycastTarget = false;
    return label;
}

// Unlike Label, this puts the text component on the named object itself, with a box of its own,
// for text that stands free in a view.
engine::Text* TextAt(const std::string& name, GameObject* parent, const std::string& text, int size,
                     engine::Vector2 boxSize, engine::Vector2 at) {
    auto* label = Rect(name, parent, boxSize, at)->AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = size;
    label->color = engine::Color::black();
    label->raycastTarget = false;
    return label;
}

// The image gives the button its visible area and is its target graphic. The caller adds the click
// listener to the returned button.
engine::Button* ButtonAt(const std::string& name, GameObject* parent, const std::string& text, engine::Vector2 size,
                         engine::Vector2 at, engine::Color color) {
    GameObject* o = Rect(name, parent, size, at);
    auto* image = o->AddComponent<engine::Image>();
    image->color = color;
    auto* button = o->AddComponent<engine::Button>();
    button->targetGraphic = image;
    Label(o, text, 30, engine::Color::white());
    return button;
}

// A list 180 wide: placed at x = -200, 0 and 200, neighbours keep a gap of 20. Seven rows of 52
// make an open list up to 364 high. No options are added here, and the caption starts empty.
engine::Dropdown* DropdownAt(const std::string& name, GameObject* parent, engine::Vector2 at) {
    GameObject* o = Rect(name, parent, {180.f, 64.f}, at);
    auto* image = o->AddComponent<engine::Image>();
    image->color = {0.92f, 0.93f, 0.96f, 1.f};
    auto* dropdown = o->AddComponent<engine::Dropdown>();
    dropdown->targetGraphic = image;
    dropdown->captionText = Label(o, "", 28);
    dropdown->itemHeight = 52.f;
    dropdown->maxVisibleItems = 7;
    return dropdown;
}

} // namespace

// The builder keeps a reference to `out` and runs during the load, not when it is registered, so
// the pointers are valid only after LoadScene has stepped its frames.
void LoadComplianceScene(EngineHarness& h, ComplianceScene& out) {
    h.LoadScene(ComplianceScene::kSceneName, [&out](engine::Scene&) {
        // Starting from a fresh struct clears pointers from an earlier build and sets the count of
        // ended runs back to zero.
        out = ComplianceScene{};
        GameObject* canvas = GameObject::CreateUI("Canvas");
        canvas->AddComponent<engine::Canvas>();

        // The container holds a dimming layer of 60% black over the full canvas, and the COPPA
        // object below it holds both views. Renaming any of these breaks the press paths.
        GameObject* container = Stretched("PolicyModule", canvas);
        container->AddComponent<engine::Image>()->color = {0.f, 0.f, 0.f, 0.6f};
        GameObject* coppaObject = Stretched("COPPA", container);
        auto* coppa = coppaObject->AddComponent<KESTO_UTIL::COPPAManager>();

        const engine::Color accent{0.18f, 0.45f, 0.85f, 1.f};

        GameObject* age = Rect("AgeSetting", coppaObject, {640.f, 520.f});
        age->AddComponent<engine::Image>()->color = engine::Color::white();
        TextAt("Title", age, "Enter your date of birth", 36, {600.f, 60.f}, {0.f, 190.f});
        TextAt("Note", age, "We ask to show content suited to your age.", 24, {600.f, 50.f}, {0.f, 120.f});
        out.year = DropdownAt("Year", age, {-200.f, 20.f});
        out.month = DropdownAt("Month", age, {0.f, 20.f});
        out.day = DropdownAt("Day", age, {200.f, 20.f});
        ButtonAt("OK", age, "OK", {240.f, 80.f}, {0.f, -180.f}, accent)->onClick.AddListener([coppa] {
            coppa->ClickAgeSetting();
        });
        // The length of a month depends on both lists (February has 29 days in 2024 and 28 in
        // 2023), so a change in either one calls SetDayItem. A change of day affects neither and
        // has no listener.
        out.year->onValueChanged.AddListener([coppa](int) { coppa->SetDayItem(); });
        out.month->onValueChanged.AddListener([coppa](int) { coppa->SetDayItem(); });

        GameObject* policy = Rect("PolicyView", coppaObject, {640.f, 560.f});
        policy->AddComponent<engine::Image>()->color = engine::Color::white();
        TextAt("Title", policy, "Privacy policy for children", 36, {600.f, 60.f}, {0.f, 210.f});
        TextAt("Body", policy, "Please read how we look after the data of players under 13, then confirm.", 26,
               {580.f, 160.f}, {0.f, 90.f});
        ButtonAt("PolicyLink", policy, "Read the policy", {360.f, 72.f}, {0.f, -40.f}, {0.45f, 0.5f, 0.58f, 1.f})
            ->onClick.AddListener([coppa] { coppa->ClickPolicyLink(); });
        ButtonAt("OK", policy, "I confirm", {280.f, 80.f}, {0.f, -190.f}, accent)->onClick.AddListener([coppa] {
            coppa->ClickPolicyOK();
        });
        // Both views share the same centre, so the policy view starts hidden and the birth-date
        // view is the one showing.
        policy->SetActive(false);

        // These links are made inside the builder, so they are in place before the scene's first
        // Start.
        coppa->_ageSettingPopupGO = age;
        coppa->_policyViewPopupGO = policy;
        coppa->_yearDropDown = out.year;
        coppa->_monthDropDown = out.month;
        coppa->_dayDropDown = out.day;

        GameObject* module = GameObject::Create("PolicyManager");
        auto* connector = module->AddComponent<KESTO_UTIL::PolicyConnector>();
        auto* manager = module->AddComponent<KESTO_UTIL::PoilcyManager>();
        // A scene without a Version_PL instance counts as a release build: the null check leaves
        // isDebug false.
        const Version_PL* version = Version_PL::Instance();
        manager->isDebug = version && version->isDevVersion;
        manager->_uiContainerGO = container;
        manager->_coppaManager = coppa;
        manager->_connector = connector;
        // Counting, instead of setting a flag, lets a test tell one end event from two.
        manager->_endCallback.AddListener([&out] { ++out.ended; });

        out.manager = manager;
        out.coppa = coppa;
        out.connector = connector;
        out.container = container;
        out.ageView = age;
        out.policyView = policy;
    });
}

} // namespace testing_support
