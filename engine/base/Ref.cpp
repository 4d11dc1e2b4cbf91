/*
 * Counts the references to an object and deletes it in the release that brings the count to 0;
 * autorelease leaves one such release to the current pool.
 */
#include "base/Ref.h"

#include "base/AutoreleasePool.h"
#include "base/ScriptSupport.h"

namespace fern {

namespace {
unsigned int s_lastObjectId = 0;
}

// Ids count up from 1 in order of construction.
Ref::Ref() : _id(++s_lastObjectId) {}

Ref::~Ref() {
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (engine && (_scriptHandleId != 0 || engine->getScriptType() == kScriptTypeBound)) {
        engine->removeScriptObjectByObject(this);
    }
}

void Ref::retain() {
    ++_referenceCount;
}

void Ref::release() {
    if (--_referenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
    PoolManager::getInstance()->getCurrentPool()->addObject(this);
    return this;
}

}  // namespace fern
