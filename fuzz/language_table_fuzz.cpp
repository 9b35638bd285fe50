// Arbitrary text read as a language table: rows or nothing, never a crash, and the rows
// written back as a table read back as the same rows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/locale/LanguageTable.h"
#include "engine/Debug.h"

namespace {

bool SameRows(const std::vector<LanguageRow>& a, const std::vector<LanguageRow>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].key != b[i].key || a[i].text != b[i].text) return false;
    return true;
}

// Ids are JSON as written and strings are undecoded contents, so quoting them rebuilds valid rows.
std::string WriteBack(const std::vector<LanguageRow>& rows) {
    std::string text = "[";
    for (const LanguageRow& row : rows) {
        if (text.size() > 1) text += ',';
        text += '[' + row.id + ",\"" + row.key + "\",\"" + row.text + "\"]";
    }
    return text + "]";
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Debug::SetConsoleOutput(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto rows = LanguageTable::Parse(text);
    if (!rows || rows->empty()) return 0;
    const auto reread = LanguageTable::Parse(WriteBack(*rows));
    if (!reread || !SameRows(*rows, *reread)) __builtin_trap();
    return 0;
}
