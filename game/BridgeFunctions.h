#pragma once

#include <cstdint>

// The seam between game code and the platform side: plain functions with engine-side types. The game
// declares them here and the platform side defines them (shell/ios/BridgeFunctions.cpp), so game code
// depends on no platform-side header and the game library links nothing of the platform side.

// Sends one event to the analytics client.
void logAnalyticsEvent(const char* eventId);

// Ads, through the shared ad manager, which decides whether one is shown.
void showBannerAd();
void showUnsafeInterstitialAd();

// The pushed-message alert with the saved message text.
void showPushOther();

// Remote parameters, refreshed before every read. Integers are the value's leading decimal digits (0
// when it has none); an absent parameter gives the function's default: 0 for the sound switch and the
// interstitial frequency, -1 for getOnlineIntParam, an empty string for getOnlineStringParam.
int32_t getSoundSwitchParam();
int32_t getInterstitialFrequencyParam();
int32_t getOnlineIntParam(const char* name);
// The text lives until the current autorelease pool drains: copy it before keeping it.
const char* getOnlineStringParam(const char* name);

// Appends the documents folder to the game state's path list.
void storeDocumentsPath();

// The game service's leaderboard.
void showGameCenterLeaderboard();
void submitGameCenterScore(int32_t score);

// The server configuration's review-state flag.
int32_t getMarketReviewedStatus();
