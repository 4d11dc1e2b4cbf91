#pragma once

#include "math/Geometry.h"

// The game's design canvas: 640 points wide, and 960 high on screens flatter than 2:3.
struct DesignResource {
    fern::Size size;
    char directory[100];
};

static const fern::Size designResolutionSize(640, 960);

// Resource folders by screen size, from an earlier layout of the bundle; nothing reads them.
static const DesignResource designResources[] = {
    {fern::Size(320, 480), "res320x480"},     {fern::Size(640, 960), "res640x960"},
    {fern::Size(640, 1136), "res640x1136"},   {fern::Size(768, 1024), "res768x1024"},
    {fern::Size(1536, 2048), "res1536x2048"},
};
