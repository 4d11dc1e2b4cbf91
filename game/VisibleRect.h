#pragma once

#include "math/Vec2.h"

// Points of the director's visible rectangle, read from its GL view on every call.
fern::Vec2 getVisibleBottomCenter();
fern::Vec2 getVisibleCenter();
