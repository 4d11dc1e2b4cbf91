/*
 * Lends render queue ids to group commands and takes them back, so that queues are reused before
 * new ones are made.
 */
#include "renderer/GroupCommand.h"

#include "base/Director.h"
#include "renderer/Renderer.h"

namespace fern {

namespace {
GroupCommandManager* manager() {
    return Director::getInstance()->getRenderer()->getGroupCommandManager();
}
}  // namespace

int GroupCommandManager::getGroupID() {
    int groupID;
    if (_unusedIDs.empty()) {
        groupID = Director::getInstance()->getRenderer()->createRenderQueue();
    } else {
        groupID = _unusedIDs.back();
        _unusedIDs.pop_back();
    }
    _groupMapping[groupID] = true;
    return groupID;
}

void GroupCommandManager::releaseGroupID(int groupID) {
    _groupMapping[groupID] = false;
    _unusedIDs.push_back(groupID);
}

GroupCommand::GroupCommand() : _manager(manager()), _renderQueueID(_manager->getGroupID()) {
    _manager->retain();
    _type = Type::GROUP_COMMAND;
}

GroupCommand::~GroupCommand() {
    _manager->releaseGroupID(_renderQueueID);
    _manager->release();
}

// The id has to go back to the manager that gave it, so it is released before _manager is
// replaced. With the same manager, the id just pushed is the one popped again.
void GroupCommand::init(float globalOrder) {
    _globalOrder = globalOrder;
    _manager->releaseGroupID(_renderQueueID);
    assignRetained(_manager, manager());
    _renderQueueID = _manager->getGroupID();
}

}  // namespace fern
