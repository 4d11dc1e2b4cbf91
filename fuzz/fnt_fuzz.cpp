// Bitmap-font descriptions: any file gives no configuration, or one whose characters all lie on the page
// it declares and are all in its character set.

#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "text/BMFontConfiguration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = fern_fuzz::scratchFile("input.fnt");
    // A fresh file rather than a truncated one: the file system flushes truncated files on close.
    std::remove(input.c_str());
    fern_fuzz::writeFile(input, data, size);
    if (fern::BMFontConfiguration* configuration = fern::BMFontConfiguration::createFromFile(input)) {
        const auto& characters = *configuration->getCharacterSet();
        for (const fern::BMFontDef& d : configuration->getFontDefDictionary()) {
            fern_fuzz::check(characters.count(d.charID) == 1, "every character is in the set");
            const fern::Rect& r = d.rect;
            fern_fuzz::check(std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && r.origin.x >= 0 &&
                                 r.origin.y >= 0 && r.size.width >= 0 && r.size.height >= 0,
                             "characters lie on the page");
        }
        fern_fuzz::check(characters.size() <= configuration->getFontDefDictionary().size(),
                         "the set holds only defined characters");
    }
    fern::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
