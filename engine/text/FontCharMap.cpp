#include "text/FontCharMap.h"

#include "platform/FileUtils.h"

namespace fern {

FontCharMap::Description FontCharMap::readPropertyList(const std::string& plistFile) {
    FileUtils* fileUtils = FileUtils::getInstance();
    const std::string path = fileUtils->fullPathForFilename(plistFile);
    const size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? path + "/" : path.substr(0, slash + 1);
    const ValueMap dict = fileUtils->getValueMapFromFile(path);
    auto value = [&dict](const char* key) {
        auto it = dict.find(key);
        return it == dict.end() ? Value() : it->second;
    };
    Description description;
    description.imagePath = directory + value("textureFilename").asString();
    description.itemWidth = value("itemWidth").asInt();
    description.itemHeight = value("itemHeight").asInt();
    description.firstChar = value("firstChar").asInt();
    return description;
}

FontCharMap::FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
    : _texture(texture), _mapStartChar(startCharMap), _itemWidth(itemWidth), _itemHeight(itemHeight) {}

std::unique_ptr<int[]> FontCharMap::getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                                     int& outNumLetters) const {
    return nullptr;
}

}  // namespace fern
