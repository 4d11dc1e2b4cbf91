#include "platform/ios/FernDirectorCaller.h"

// No driver runs until the display-link main loop is built, so there is nothing to stop yet.
void FernDirectorCaller::destroy() {}
