#pragma once

// The display-link driver of the director's main loop.
class FernDirectorCaller {
public:
    // Stops the main loop and forgets the shared driver.
    static void destroy();
};
