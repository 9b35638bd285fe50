/*
 * Reduces a type's mangled name to the bare class name by demangling it and cutting everything up
 * to the last "::" outside template arguments.
 */
#include "engine/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

std::string DemangledClassName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> full(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                    &std::free);
    // When demangling fails, the raw name goes through the same cut.
    std::string name = status == 0 && full ? std::string(full.get()) : std::string(type.name());
    // Drop namespaces and enclosing classes, but not inside template arguments.
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '<') ++depth;
        if (c == '>') --depth;
        // "game::Box<engine::Item>" yields start 6, hence "Box<engine::Item>".
        if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') start = i + 2;
    }
    return name.substr(start);
}

} // namespace engine
