#pragma once

// The anti-aliased Euclidean distance transform: the distance, in pixels, from every pixel of a
// coverage image to the edge of the shape, using the grey levels of edge pixels to place the edge
// within them. Levels run from 0 (outside) to 1 (inside).

namespace fern {

// Normalised level gradients of the edge pixels (0 < level < 1) away from the border; others stay 0.
void computeEdgeGradient(const double* levels, int width, int height, double* gx, double* gy);

// Distance from a pixel's centre to an edge through it with gradient (gx, gy) and coverage level.
double edgeDistance(double gx, double gy, double level);

// Distance from a pixel to the edge in the pixel (xi, yi) away, found through the pixel at index c
// whose own vector to that edge pixel is (xc, yc).
double distanceAA(const double* levels, const double* gx, const double* gy, int width, int c, int xc, int yc,
                  int xi, int yi);

// Fills distances for every pixel by repeated raster passes until none improves; distX and distY
// receive each pixel's vector to its nearest edge pixel.
void distanceTransformAA(const double* levels, const double* gx, const double* gy, int width, int height,
                         int* distX, int* distY, double* distances);

}  // namespace fern
