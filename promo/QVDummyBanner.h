#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/views/Button.h"
#include "host/views/Image.h"
#include "host/app/Timer.h"
#include "host/views/View.h"

// The house banner shown while the store review is pending: two bundled pictures taking turns every
// 30 s on one button, which opens the maker's promotion page.
class QVDummyBanner : public host::View {
public:
    static constexpr double kTurnSeconds = 30.0;
    static constexpr const char* kPromotionPagePath = "/q3/index.html";

    explicit QVDummyBanner(const host::Rect& frame) : host::View(frame) { initWithFrame(frame); }
    ~QVDummyBanner() override;

    void update();
    void OnClick();

    std::int32_t idx() const { return _idx; }
    void setIdx(std::int32_t idx) { _idx = idx; }
    const std::vector<std::shared_ptr<host::Image>>& images() const { return _images; }
    void setImages(std::vector<std::shared_ptr<host::Image>> images) { _images = std::move(images); }
    host::Button* button() const { return _button.get(); }
    const std::shared_ptr<host::Timer>& nsTimer() const { return _nsTimer; }

private:
    void initWithFrame(const host::Rect& frame);

    std::int32_t _idx = 0;
    std::vector<std::shared_ptr<host::Image>> _images;
    std::unique_ptr<host::Button> _button;
    std::shared_ptr<host::Timer> _nsTimer;
};
