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

GroupCommand::GroupCommand() : _renderQueueID(manager()->getGroupID()) {
    _type = Type::GROUP_COMMAND;
}

GroupCommand::~GroupCommand() {
    manager()->releaseGroupID(_renderQueueID);
}

void GroupCommand::init(float globalOrder) {
    _globalOrder = globalOrder;
    GroupCommandManager* groups = manager();
    groups->releaseGroupID(_renderQueueID);
    _renderQueueID = groups->getGroupID();
}

}  // namespace fern
