#pragma once
// A class's own name, as the game prints it in logs and looks templates up by
// ("LevelClearPopup", not "N6engine15LevelClearPopupE" or "game::LevelClearPopup").
#include <string>
#include <typeinfo>

namespace engine {

std::string DemangledClassName(const std::type_info& type);

template <class T>
const std::string& TypeName() {
    static const std::string name = DemangledClassName(typeid(T));
    return name;
}

} // namespace engine
