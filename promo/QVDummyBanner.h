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

    std::int32_t idx() const { return idx_; }
    void setIdx(std::int32_t idx) { idx_ = idx; }
    const std::vector<std::shared_ptr<host::Image>>& images() const { return images_; }
    void setImages(std::vector<std::shared_ptr<host::Image>> images) { images_ = std::move(images); }
    host::Button* button() const { return button_.get(); }
    const std::shared_ptr<host::Timer>& nsTimer() const { return nsTimer_; }

private:
    void initWithFrame(const host::Rect& frame);

    std::int32_t idx_ = 0;
    std::vector<std::shared_ptr<host::Image>> images_;
    std::unique_ptr<host::Button> button_;
    std::shared_ptr<host::Timer> nsTimer_;
};
