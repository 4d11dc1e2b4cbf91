/*
 * Turns a coverage image into each pixel's distance to the shape's edge. computeEdgeGradient has
 * to run first, because the transform reads edge directions from its output. distanceTransformAA
 * then seeds every pixel from its own level and sweeps the image back and forth, with neighbours
 * passing on their vectors and distanceAA measuring each offer.
 */
#include "text/DistanceField.h"

#include <algorithm>
#include <cmath>

namespace fern {

namespace {

constexpr double kSqrt2 = 1.4142136;
// Means that no edge is known yet. An offer of kFar never beats a stored kFar, so pixels without
// an edge pass nothing on.
constexpr double kFar = 1000000.0;
// Smallest gain that counts; without it, rounding-sized gains could keep the passes running.
constexpr double kImprovement = 0.001;

}  // namespace

void computeEdgeGradient(const double* levels, int width, int height, double* gx, double* gy) {
    // The border is left out because the kernel reads all eight neighbours. Entries that are not
    // computed are not written either, so the caller must pass zeroed arrays.
    for (int y = 1; y < height - 1; ++y) {
        for (int x = 1; x < width - 1; ++x) {
            const int k = y * width + x;
            if (!(levels[k] > 0.0 && levels[k] < 1.0)) continue;
            const double* up = levels + k - width;
            const double* here = levels + k;
            const double* down = levels + k + width;
            gx[k] = -up[-1] - kSqrt2 * here[-1] - down[-1] + up[1] + kSqrt2 * here[1] + down[1];
            gy[k] = -up[-1] - kSqrt2 * up[0] - up[1] + down[-1] + kSqrt2 * down[0] + down[1];
            const double length = std::sqrt(gx[k] * gx[k] + gy[k] * gy[k]);
            if (length > 0.0) {
                gx[k] /= length;
                gy[k] /= length;
            }
        }
    }
}

double edgeDistance(double gx, double gy, double level) {
    // For an edge along an axis, coverage maps straight to distance: level 0.25 gives 0.25,
    // positive because the centre lies outside.
    if (gx == 0.0 || gy == 0.0) return 0.5 - level;
    const double length = std::sqrt(gx * gx + gy * gy);
    gx = std::fabs(gx / length);
    gy = std::fabs(gy / length);
    if (gx < gy) std::swap(gx, gy);
    // Symmetry folds the direction to gx >= gy > 0. a1 is the area of the corner triangle at which
    // the edge reaches the next corner, so the three cases are a covered triangle, a slanted band
    // and an uncovered triangle. For (0.8, 0.6), a1 is 0.375; level 0.5 falls in the band and
    // gives 0.
    const double a1 = 0.5 * gy / gx;
    if (level < a1) return 0.5 * (gx + gy) - std::sqrt(2.0 * gx * gy * level);
    if (level < 1.0 - a1) return (0.5 - level) * gx;
    return -0.5 * (gx + gy) + std::sqrt(2.0 * gx * gy * (1.0 - level));
}

double distanceAA(const double* levels, const double* gx, const double* gy, int width, int c, int xc, int yc,
                  int xi, int yi) {
    // The vector runs from the edge pixel to the pixel at c, so subtracting it leads back to the
    // edge pixel.
    const int closest = c - xc - yc * width;
    const double level = std::clamp(levels[closest], 0.0, 1.0);
    if (level == 0.0) return kFar;
    const double di = std::sqrt(double(xi) * xi + double(yi) * yi);
    if (di == 0.0) return edgeDistance(gx[closest], gy[closest], level);
    // Away from the edge pixel, the direction of the vector stands in for the gradient.
    return di + edgeDistance(xi, yi, level);
}

void distanceTransformAA(const double* levels, const double* gx, const double* gy, int width, int height,
                         int* distX, int* distY, double* distances) {
    const int count = width * height;
    for (int i = 0; i < count; ++i) {
        distX[i] = 0;
        distY[i] = 0;
        if (levels[i] <= 0.0) {
            distances[i] = kFar;
        } else if (levels[i] >= 1.0) {
            distances[i] = 0.0;
        } else {
            distances[i] = edgeDistance(gx[i], gy[i], levels[i]);
        }
    }

    bool changed;
    // Takes the edge of the neighbour (ox, oy) away when it is nearer.
    auto consider = [&](int x, int y, int ox, int oy) {
        const int i = y * width + x;
        const int c = i + ox + oy * width;
        const int cx = distX[c];
        const int cy = distY[c];
        // Same edge pixel, seen from here: a left neighbour (ox = -1) with cx = 2 gives nx = 3.
        const int nx = cx - ox;
        const int ny = cy - oy;
        const double d = distanceAA(levels, gx, gy, width, c, cx, cy, nx, ny);
        if (d < distances[i] - kImprovement) {
            distX[i] = nx;
            distY[i] = ny;
            distances[i] = d;
            changed = true;
        }
    };

    // The downward sweep carries edges from above and the upward one from below; the extra run
    // over each row carries them the other way sideways.
    do {
        changed = false;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (y > 0) {
                    if (x > 0) consider(x, y, -1, -1);
                    consider(x, y, 0, -1);
                    if (x < width - 1) consider(x, y, 1, -1);
                }
                if (x > 0) consider(x, y, -1, 0);
            }
            for (int x = width - 2; x >= 0; --x) consider(x, y, 1, 0);
        }
        for (int y = height - 1; y >= 0; --y) {
            for (int x = width - 1; x >= 0; --x) {
                if (y < height - 1) {
                    if (x < width - 1) consider(x, y, 1, 1);
                    consider(x, y, 0, 1);
                    if (x > 0) consider(x, y, -1, 1);
                }
                if (x < width - 1) consider(x, y, 1, 0);
            }
            for (int x = 1; x < width; ++x) consider(x, y, -1, 0);
        }
    } while (changed);
}

}  // namespace fern
