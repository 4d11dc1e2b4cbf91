// The moving-sprites benchmark: N sprites of one texture, children of a scene, moved every frame by one
// scheduled update and drawn by the director and renderer on a 640 x 1136 offscreen surface. The picture
// and the motion are those of the peer programs, so the times compare. Prints milliseconds per frame over
// the frames after 20 warm-up frames, and the main thread's CPU time per sprite and frame over them.
//
// usage: bunnymark N [FRAMES] [WxH]      (FRAMES 200, size 26x37 unless given)

#include <GLES2/gl2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "base/Director.h"
#include "platform/GLView.h"
#include "platform/ios/FernEAGLView.h"
#include "platform/ios/GLViewImpl.h"
#include "renderer/Image.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 1136;

struct Bunny {
    float x, y, vx, vy;
};

// A light blob with two ears on a transparent ground.
std::vector<unsigned char> bunnyPixels(int width, int height) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width * height * 4));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &pixels[size_t((y * width + x) * 4)];
            const bool inside = (x - 13) * (x - 13) * 4 + (y - 22) * (y - 22) * 3 < 520 ||
                                (y < 16 && (x - 8) * (x - 8) < 9) || (y < 16 && (x - 18) * (x - 18) < 9);
            p[0] = 240;
            p[1] = static_cast<unsigned char>(200 + y);
            p[2] = static_cast<unsigned char>(180 + x);
            p[3] = inside ? 255 : 0;
        }
    }
    return pixels;
}

std::vector<Bunny> makeBunnies(int count, int width, int height) {
    std::vector<Bunny> bunnies(static_cast<size_t>(count));
    srand(42);
    for (Bunny& b : bunnies) {
        b.x = static_cast<float>(rand() % (kWidth - width));
        b.y = static_cast<float>(rand() % (kHeight - height));
        b.vx = static_cast<float>(rand() % 200 - 100) / 20.f;
        b.vy = static_cast<float>(rand() % 200 - 100) / 20.f;
    }
    return bunnies;
}

// The scene: one update per frame moves every bunny and its sprite.
class BunnyScene : public fern::Scene {
public:
    static BunnyScene* create(fern::Texture2D* texture, int count, int width, int height) {
        auto* scene = new BunnyScene();
        scene->init();
        scene->autorelease();
        scene->_width = width;
        scene->_height = height;
        scene->_bunnies = makeBunnies(count, width, height);
        for (const Bunny& b : scene->_bunnies) {
            fern::Sprite* sprite = fern::Sprite::createWithTexture(texture);
            sprite->setAnchorPoint(fern::Vec2(0, 0));
            sprite->setPosition(b.x, b.y);
            scene->addChild(sprite);
            scene->_sprites.push_back(sprite);
        }
        scene->scheduleUpdate();
        return scene;
    }

    void update(float) override {
        for (size_t i = 0; i < _bunnies.size(); ++i) {
            Bunny& b = _bunnies[i];
            b.x += b.vx;
            b.y += b.vy;
            if (b.x < 0 || b.x > static_cast<float>(kWidth - _width)) b.vx = -b.vx;
            if (b.y < 0 || b.y > static_cast<float>(kHeight - _height)) b.vy = -b.vy;
            _sprites[i]->setPosition(b.x, b.y);
        }
    }

private:
    std::vector<Bunny> _bunnies;
    std::vector<fern::Sprite*> _sprites;  // children of the scene
    int _width = 0;
    int _height = 0;
};

// CPU time of the calling (main) thread: the GL driver's worker threads are not in it.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? atoi(argv[1]) : 10000;
    const int frames = argc > 2 ? atoi(argv[2]) : 200;
    int width = 26, height = 37;
    if (argc > 3 && sscanf(argv[3], "%dx%d", &width, &height) != 2) {
        fprintf(stderr, "size must be WxH\n");
        return 2;
    }

    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    fern::GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8});
    fern::GLViewImpl::convertAttrs();
    std::unique_ptr<FernEAGLView> eaglView =
        FernEAGLView::viewWithFrame({{0, 0}, {kWidth, kHeight}}, fern::GLViewImpl::_pixelFormat,
                                    fern::GLViewImpl::_depthFormat, false, false, 0);
    eaglView->setContentScaleFactor(1);
    fern::GLViewImpl* glView = fern::GLViewImpl::createWithEAGLView(eaglView.get());
    fern::Director* director = fern::Director::getInstance();
    director->setOpenGLView(glView);
    eaglView->layoutIfNeeded();
    glView->setDesignResolutionSize(kWidth, kHeight, fern::ResolutionPolicy::EXACT_FIT);

    const std::vector<unsigned char> pixels = bunnyPixels(width, height);
    auto* image = new fern::Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), width, height, 8);
    fern::Texture2D* texture = director->getTextureCache()->addImage(image, "bunny");
    image->release();

    director->runWithScene(BunnyScene::create(texture, count, width, height));
    double total = 0;
    double cpuStart = 0;
    for (int frame = 0; frame < frames + 20; ++frame) {
        if (frame == 20) cpuStart = threadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        director->mainLoop();
        glFinish();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (frame >= 20) total += ms;
    }
    const double cpuPerSprite = (threadCpuSeconds() - cpuStart) * 1e6 / frames / count;
    printf("fern n=%d ms/frame=%.3f cpu-us/sprite=%.4f\n", count, total / frames, cpuPerSprite);
    return 0;
}
