#include "base/LayersAbove.h"

namespace fern {

namespace {

// No scene graph and no texture cache linked in: no scene runs and no node exists, so the node questions
// never come.
Node* noRunningScene() {
    return nullptr;
}
Ref* noRef(Node*) {
    return nullptr;
}
bool notRunning(const Node*) {
    return false;
}
Vector<Node*>& noChildren(Node*) {
    // Never destroyed: the core cannot name what would destroy a node.
    static auto* none = new Vector<Node*>();
    return *none;
}
void nothing(Node*) {}
int noLocalZOrder(const Node*) {
    return 0;
}
float noGlobalZOrder(const Node*) {
    return 0;
}
std::string noDescription(const Node*) {
    return {};
}
bool noCameras(const std::vector<EventListener*>&, bool (*)(EventListener*, const void*), const void*) {
    return false;
}
void noViewport(float, float, float, float) {}
void noTextures() {}
bool noTextureInfo(std::string&) {
    return false;
}

LayersAbove s_answers{noRunningScene, noRef,          notRunning,    noChildren, nothing,
                      noLocalZOrder,  noGlobalZOrder, noDescription, nothing,    noCameras,
                      noViewport,     noTextures,     noTextureInfo};

}  // namespace

const LayersAbove& layersAbove() {
    return s_answers;
}

void setLayersAbove(const LayersAbove& answers) {
    s_answers = answers;
}

}  // namespace fern
