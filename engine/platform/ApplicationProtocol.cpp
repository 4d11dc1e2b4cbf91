/*
 * Ends the script engine manager, then the pool manager, when the application object is destroyed.
 */
#include "platform/ApplicationProtocol.h"

#include "base/PoolManager.h"
#include "base/ScriptSupport.h"

namespace fern {

ApplicationProtocol::~ApplicationProtocol() {
    ScriptEngineManager::destroyInstance();
    PoolManager::destroyInstance();
}

}  // namespace fern
