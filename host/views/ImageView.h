#pragma once

#include <memory>

#include "host/views/Image.h"
#include "host/views/View.h"

namespace host {

// A view that shows one image stretched over its bounds. It takes no touches unless enabled.
class ImageView : public View {
public:
    explicit ImageView(const Rect& frame = {}) : View(frame) { setUserInteractionEnabled(false); }
    const std::shared_ptr<Image>& image() const { return _image; }
    void setImage(std::shared_ptr<Image> image) { _image = std::move(image); }

private:
    std::shared_ptr<Image> _image;
};

}  // namespace host
