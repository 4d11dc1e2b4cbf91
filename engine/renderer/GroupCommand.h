#pragma once

#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "renderer/RenderCommand.h"

namespace fern {

// Hands out render-queue ids: freed ids first, last freed first; otherwise a new queue of the renderer.
class GroupCommandManager : public Ref {
public:
    int getGroupID();
    void releaseGroupID(int groupID);

private:
    std::unordered_map<int, bool> _groupMapping;
    std::vector<int> _unusedIDs;
};

// Draws the commands of a render queue of its own in its place; nodes push its id as the renderer's
// current group while they visit their children.
class GroupCommand : public RenderCommand {
public:
    // Takes an id from the director's renderer.
    GroupCommand();
    // The id goes back to the renderer it came from, even when a newer director runs by then.
    ~GroupCommand() override;

    // Gives its id back and takes one again, which is the same id while the renderer stays the same.
    void init(float globalOrder);
    int getRenderQueueID() const { return _renderQueueID; }

protected:
    GroupCommandManager* _manager;  // retained: the one that gave the id
    int _renderQueueID;
};

}  // namespace fern
