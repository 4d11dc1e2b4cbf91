#pragma once

#include <string>

#include "scene/AtlasNode.h"
#include "text/LabelProtocol.h"

namespace fern {

// A byte string drawn with one fixed-size cell per byte from an image of equal cells in character order:
// no font and no layout, one quad per byte, one draw for the whole string.
class LabelAtlas : public AtlasNode, public LabelProtocol {
public:
    // An empty label; it must go through the texture form of initWithString before use.
    static LabelAtlas* create();
    // Null when the image cannot be loaded or the atlas cannot be made. Cell sizes are in points.
    static LabelAtlas* create(const std::string& string, const std::string& charMapFile, int itemWidth,
                              int itemHeight, int startCharMap);

    bool initWithString(const std::string& string, const std::string& charMapFile, int itemWidth,
                        int itemHeight, int startCharMap);
    bool initWithString(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight,
                        int startCharMap);

    void setString(const std::string& label) override;
    const std::string& getString() const override { return _string; }

    void updateAtlasValues() override;
    void updateColor() override;
    std::string getDescription() const override;

protected:
    LabelAtlas() = default;
    ~LabelAtlas() override;

    std::string _string;
    int _mapStartChar = 0;
};

}  // namespace fern
