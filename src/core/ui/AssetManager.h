#pragma once
// Object templates packaged with the game, by name: interface panels under "Prefabs/UI/"
// and effects under "Prefabs/FX/". The loaders hand back the template; making a copy to
// show is the caller's business.
#include <string>
#include <string_view>
#include <utility>

namespace engine {
class GameObject;
}

// A registered template, or none (false) when the resources hold nothing under the path.
class ObjectTemplate {
public:
    ObjectTemplate() = default;
    ObjectTemplate(std::string path, std::string name) : path_(std::move(path)), name_(std::move(name)) {}

    explicit operator bool() const { return !path_.empty(); }
    const std::string& path() const { return path_; } // "Prefabs/UI/OptionPopup"
    const std::string& name() const { return name_; } // "OptionPopup"
    // A new copy under `parent`, named after the template rather than its path (a path
    // would break look-ups by object path); nullptr, with the registry's error line, for none.
    engine::GameObject* Instantiate(engine::GameObject* parent = nullptr) const;

private:
    std::string path_;
    std::string name_;
};

class AssetManager {
public:
    static constexpr std::string_view UIPathFormat = "Prefabs/UI/{0}";
    static constexpr std::string_view FXPathFormat = "Prefabs/FX/{0}";

    // Quiet when missing: the callers report their own failure.
    static ObjectTemplate LoadUI(std::string_view name);
    static ObjectTemplate LoadFX(std::string_view name);

private:
    static ObjectTemplate Load(std::string_view format, std::string_view name);
};
