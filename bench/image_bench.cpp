/*
 * Measures image decoding and pixel format conversion on a generated 1024 x 1024 picture. The
 * decode benchmarks encode that picture to PNG or JPEG in memory and time a new Image reading it,
 * so no file access is counted. The conversion benchmarks skip the encoding and feed the raw RGBA
 * pixels to the converter.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "renderer/Image.h"
#include "tests/renderer/ImageFixtures.h"

namespace {

using image_fixtures::Bytes;

// The gradients in picture() rely on this side: 1023 / 4 = 255 just fills a byte, and a larger
// side would make them wrap.
constexpr int kSide = 1024;

// A picture with smooth gradients and some fine detail, so that neither format compresses it trivially.
Bytes picture(int channels) {
    Bytes pixels(size_t(kSide) * kSide * channels);
    uint32_t noise = 1;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // A fixed seed and unsigned wraparound give the same noise on every run; the blue
            // channel takes its 0 to 7 from the high bits, as the low bits of such a generator
            // repeat quickly.
            noise = noise * 1664525u + 1013904223u;
            unsigned char* p = pixels.data() + (size_t(y) * kSide + x) * channels;
            p[0] = static_cast<unsigned char>(x / 4);
            p[1] = static_cast<unsigned char>(y / 4);
            p[2] = static_cast<unsigned char>((x + y) / 8 + ((noise >> 28) & 7));
            // x ^ y is at most 1023, and 1023 / 8 = 127, so alpha stays between 128 and 255.
            if (channels == 4) p[3] = static_cast<unsigned char>(255 - (x ^ y) / 8);
        }
    }
    return pixels;
}

// Throughput counts the decoded bytes.
void decode(benchmark::State& state, const Bytes& file) {
    ssize_t decoded = 0;
    for (auto _ : state) {
        auto* image = new fern::Image();
        if (!image->initWithImageData(file.data(), ssize_t(file.size())))
            state.SkipWithError("decoding failed");
        decoded = image->getDataLen();
        image->release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * decoded);
}

void BM_ImageDecodePng1024(benchmark::State& state) {
    // Static, because the library may call this function several times while it settles the
    // iteration count, and the encoding need run only once.
    static const Bytes file =
        image_fixtures::encodePng({kSide, kSide, PNG_COLOR_TYPE_RGB_ALPHA, 8, picture(4)});
    decode(state, file);
}
BENCHMARK(BM_ImageDecodePng1024)->Unit(benchmark::kMillisecond);

void BM_ImageDecodeJpeg1024(benchmark::State& state) {
    static const Bytes file = image_fixtures::encodeJpeg(kSide, kSide, 3, picture(3), 90);
    decode(state, file);
}
BENCHMARK(BM_ImageDecodeJpeg1024)->Unit(benchmark::kMillisecond);

// Throughput counts the RGBA8888 bytes read.
void convert(benchmark::State& state, fern::PixelFormat target) {
    static const Bytes pixels = picture(4);
    for (auto _ : state) {
        unsigned char* out = nullptr;
        ssize_t outLen = 0;
        fern::convertDataToFormat(pixels.data(), ssize_t(pixels.size()), fern::PixelFormat::RGBA8888, target,
                                  &out, &outLen);
        benchmark::DoNotOptimize(out);
        // Each conversion hands back a buffer that is freed here, inside the loop, so the time
        // includes its release.
        std::free(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
}

void BM_ConvertRgba8888ToRgba4444(benchmark::State& state) {
    convert(state, fern::PixelFormat::RGBA4444);
}
BENCHMARK(BM_ConvertRgba8888ToRgba4444);

void BM_ConvertRgba8888ToRgb565(benchmark::State& state) {
    convert(state, fern::PixelFormat::RGB565);
}
BENCHMARK(BM_ConvertRgba8888ToRgb565);

}  // namespace
