#pragma once

#include <string>

namespace host {

// A font as views take it: a family and a size in points. The system fonts are the platform's own
// face in its regular and bold weights.
struct Font {
    std::string name;
    double pointSize = 0;
    bool bold = false;

    static constexpr const char* kSystemFontName = "system";

    static Font systemFont(double size) { return {kSystemFontName, size, false}; }
    static Font boldSystemFont(double size) { return {kSystemFontName, size, true}; }
    static Font named(std::string name, double size) { return {std::move(name), size, false}; }

    bool operator==(const Font& other) const {
        return name == other.name && pointSize == other.pointSize && bold == other.bold;
    }
};

}  // namespace host
