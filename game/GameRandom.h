#pragma once

#include <cstdint>
#include <functional>

// The game's two random sources: the platform's arc4random (boss directions, daily-task ids) and the C
// library's rand, which the game never seeds (clouds). Tests put their own sequences in to play the same
// game every time; an empty function restores the system's source.
uint32_t gameArc4random();
int gameRand();
void setGameArc4random(std::function<uint32_t()> source);
void setGameRand(std::function<int()> source);
