// textcheck: lays out every text of every language table in the label box that shows it, with
// the font that draws it, and lists each text that runs out of its box or has a word cut.
//
// The boxes come from the popup code: a label made with a key and a size gives that key its box;
// a key the code puts on a label made elsewhere in the same file takes the widest box of that file.
// Keys only handed on (to a social request, a record) show in no box and are not checked.
// A label shrinks a text down to TextCache::kMinFitScale of its size before it overflows; a text
// that does not fit even then is listed. Exit 0: everything fits; 1: something overflows; 2: the tables, sources or fonts could not be read.
#include <SDL.h>
#include <SDL_ttf.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/FontIds.h"
#include "engine/sdl/TextCache.h"

namespace fs = std::filesystem;

namespace {

struct Box {
    float width = 0.f;
    float height = 0.f;
    int fontSize = 28;
    std::string where; // file:line of the label
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// key -> text, with the tables' "\\n" turned into line feeds; empty when the table is unreadable.
std::map<std::string, std::string> ReadTable(const fs::path& path) {
    std::map<std::string, std::string> table;
    const auto json = nlohmann::json::parse(ReadFile(path), nullptr, false);
    if (!json.is_array()) return table;
    for (const auto& row : json) {
        if (!row.is_array() || row.size() < 3 || !row[1].is_string() || !row[2].is_string()) continue;
        std::string text = row[2].get<std::string>();
        for (auto at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
            text.replace(at, 2, "\n");
        table.emplace(row[1].get<std::string>(), std::move(text));
    }
    return table;
}

// Formats are filled with a wide two-digit number, as a level or a count would be.
std::string Filled(std::string text) {
    static const std::regex placeholder(R"(\{\d+\})");
    return std::regex_replace(text, placeholder, "88");
}

int LineOf(const std::string& text, std::size_t offset) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// The label of src/core/ui/ShortNote.cpp, which shows every note.
const Box kNoteBox{560.f, 96.f, 28, "ShortNote.cpp"};

// Every key of `keys` the sources show, with the boxes that show it.
std::map<std::string, std::vector<Box>> FindBoxes(const fs::path& sources, const std::set<std::string>& keys) {
    static const std::regex literal(R"re("([A-Za-z0-9_+]+)")re");
    static const std::regex constant(R"re((\w+)\s*=\s*"([A-Za-z0-9_+]+)")re");
    static const std::regex labelled(R"((->|\.)text\s*=|SetString\()");
    static const std::regex sizeAndFont(
        R"(\{\s*(-?[0-9.]+)f?\s*,\s*(-?[0-9.]+)f?\s*\}\s*,\s*\{\s*([0-9.]+)f?\s*,\s*([0-9.]+)f?\s*\}(?:\s*,\s*([0-9]+))?)");

    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(sources))
        if (entry.is_regular_file() && (entry.path().extension() == ".cpp" || entry.path().extension() == ".h"))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());

    std::map<std::string, std::vector<Box>> found;
    for (const auto& file : files) {
        if (file.extension() != ".cpp") continue;
        const std::string code = ReadFile(file);
        // Names that stand for a key here: constants of this file and of its own header.
        std::map<std::string, std::string> named;
        for (const auto& text : {ReadFile(fs::path(file).replace_extension(".h")), code})
            for (auto it = std::sregex_iterator(text.begin(), text.end(), constant); it != std::sregex_iterator(); ++it)
                if (keys.contains((*it)[2])) named[(*it)[1]] = (*it)[2];

        std::vector<Box> fileBoxes;
        std::set<std::string> unboxed;
        std::size_t start = 0;
        while (start < code.size()) {
            const std::size_t end = std::min(code.find(';', start), code.size());
            const std::string statement = code.substr(start, end - start);
            std::set<std::string> shown;
            for (auto it = std::sregex_iterator(statement.begin(), statement.end(), literal);
                 it != std::sregex_iterator(); ++it)
                if (keys.contains((*it)[1])) shown.insert((*it)[1]);
            for (const auto& [name, key] : named)
                if (std::regex_search(statement, std::regex("\\b" + name + "\\b")) &&
                    statement.find('"' + key + '"') == std::string::npos)
                    shown.insert(key);
            std::smatch box;
            if (statement.find("Text(") != std::string::npos && std::regex_search(statement, box, sizeAndFont)) {
                Box b{std::stof(box[3]), std::stof(box[4]), box[5].matched ? std::stoi(box[5]) : 28,
                      file.filename().string() + ":" + std::to_string(LineOf(code, start + box.position(0)))};
                if (b.width > 0.f && b.height > 0.f) {
                    fileBoxes.push_back(b);
                    for (const auto& key : shown) found[key].push_back(b);
                    shown.clear();
                }
            }
            // A short note's key shows in the note's one box.
            if (statement.find("ShortNote::Show") != std::string::npos) {
                for (const auto& key : shown) found[key].push_back(kNoteBox);
                shown.clear();
            }
            // A key put on a label made elsewhere; one only handed on (to a request, a record) shows in no box.
            if (std::regex_search(statement, labelled)) unboxed.insert(shown.begin(), shown.end());
            start = end + 1;
        }
        if (fileBoxes.empty()) continue;
        const Box widest = *std::max_element(fileBoxes.begin(), fileBoxes.end(), [](const Box& a, const Box& b) {
            return std::pair(a.width, a.height) < std::pair(b.width, b.height);
        });
        for (const auto& key : unboxed)
            if (!found.contains(key)) found[key].push_back(widest);
    }
    return found;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Lays out every text of every language in the box that shows it; lists what does not fit."};
    std::string tables = std::string(DORVANE_ASSET_DIR) + "/Locale";
    std::string sources = std::string(DORVANE_ASSET_DIR) + "/../src";
    bool verbose = false;
    app.add_option("--tables", tables, "folder of the language tables (<code>.txt)");
    app.add_option("--sources", sources, "source folder whose labels give the boxes");
    app.add_flag("--verbose", verbose, "also list the keys no label shows");
    CLI11_PARSE(app, argc, argv);

    const std::map<std::string, int> fonts = {{"en", engine::FontIds::kSans},   {"de", engine::FontIds::kSans},
                                              {"it", engine::FontIds::kSans},   {"fr", engine::FontIds::kSans},
                                              {"pt", engine::FontIds::kSans},   {"ru", engine::FontIds::kSans},
                                              {"es", engine::FontIds::kSans},   {"ja", engine::FontIds::kJapanese},
                                              {"ko", engine::FontIds::kKorean}, {"zh", engine::FontIds::kChinese}};
    const auto english = ReadTable(fs::path(tables) / "en.txt");
    if (english.empty() || !fs::is_directory(sources)) {
        std::cerr << "textcheck: no English table in " << tables << " or no sources in " << sources << "\n";
        return 2;
    }
    std::set<std::string> keys;
    for (const auto& [key, text] : english) keys.insert(key);
    const auto boxes = FindBoxes(sources, keys);

    if (TTF_Init() != 0) {
        std::cerr << "textcheck: SDL_ttf not started: " << TTF_GetError() << "\n";
        return 2;
    }
    int overflowing = 0, checked = 0;
    {
        engine::TextCache text(nullptr);
        if (!text.ok()) {
            std::cerr << "textcheck: the Latin font " << engine::TextCache::kDefaultFont << " does not open\n";
            return 2;
        }
        for (const auto& [code, font] : fonts) {
            const auto table = ReadTable(fs::path(tables) / (code + ".txt"));
            if (table.empty()) {
                std::cerr << "textcheck: table " << code << " unreadable\n";
                return 2;
            }
            for (const auto& [key, places] : boxes) {
                const auto it = table.find(key);
                const std::string shown = Filled(it != table.end() ? it->second : english.at(key));
                for (const auto& box : places) {
                    ++checked;
                    const int wrap = static_cast<int>(box.width);
                    // Labels shrink a text that does not fit; the check asks for a fit at the smallest size.
                    const int height = static_cast<int>(box.height);
                    const int size = text.FitSize(shown, font, box.fontSize, 1.f, wrap, height);
                    const auto extent = text.Measure(shown, font, size, 1.f, wrap);
                    if (!extent.cut && extent.height <= height) continue;
                    ++overflowing;
                    std::cout << code << " " << key << " (" << box.where << ", " << box.width << "x" << box.height
                              << " at " << box.fontSize << "): " << (extent.cut ? "a word is cut" : "overflows")
                              << ", needs " << extent.width << "x" << extent.height << " for \"" << shown << "\"\n";
                }
            }
        }
    }
    TTF_Quit();
    if (verbose)
        for (const auto& key : keys)
            if (!boxes.contains(key)) std::cout << "no label shows " << key << "\n";
    std::cout << "textcheck: " << checked << " texts laid out in " << boxes.size() << " of " << keys.size()
              << " keys' boxes, " << overflowing << " do not fit\n";
    return overflowing == 0 ? 0 : 1;
}
