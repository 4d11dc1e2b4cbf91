/*
 * Creates the shared audio manager through its usual accessor, discarding the pointer.
 */
#include "audio/ios/FSAsynchInitialiser.h"

#include "audio/ios/FSAudioManager.h"

namespace fern {

void FSAsynchInitialiser::main() {
    FSAudioManager::sharedManager();
}

}  // namespace fern
