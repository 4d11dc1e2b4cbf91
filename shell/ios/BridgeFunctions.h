#pragma once

// The seam between game code and the platform side: plain functions with engine-side types.

// Sends one event to the analytics client.
void logAnalyticsEvent(const char* eventId);
