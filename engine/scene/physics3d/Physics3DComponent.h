#pragma once

#include "base/Component.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec3.h"

namespace fern {

class Physics3DObject;

// A component that ties its node to a physics object: the node drives the object, the object moves the
// node, or both.
class Physics3DComponent : public Component {
public:
    enum PhysicsSyncFlag {
        NONE = 0,
        NODE_TO_PHYSICS = 1,
        PHYSICS_TO_NODE = 2,
        NODE_AND_NODE = NODE_TO_PHYSICS | PHYSICS_TO_NODE,
    };

    static const char* getPhysics3DComponentName() { return "___Physics3DComponent___"; }

    // Retains `object`. The object sits at `translateInPhysics` and `rotInPhysics` from the node.
    // Autoreleased; null when allocation fails.
    static Physics3DComponent* create(Physics3DObject* object, const Vec3& translateInPhysics = Vec3(),
                                      const Quaternion& rotInPhysics = Quaternion(0, 0, 0, 1));

    void preSimulate();
    void postSimulate();
    // Pushes the node's world transform, without its scale, to the object.
    void syncNodeToPhysics();
    // Pulls the object's world transform back into the node's position and rotation.
    void syncPhysicsToNode();

    void setSyncFlag(PhysicsSyncFlag syncFlag) { _syncFlag = syncFlag; }
    PhysicsSyncFlag getSyncFlag() const { return _syncFlag; }
    void setTransformInPhysics(const Vec3& translateInPhysics, const Quaternion& rotInPhysics);
    Physics3DObject* getPhysics3DObject() const { return _physics3DObj; }

protected:
    Physics3DComponent() = default;
    ~Physics3DComponent() override;

    Physics3DObject* _physics3DObj = nullptr;  // retained
    PhysicsSyncFlag _syncFlag = NONE;
    Mat4 _transformInPhysics;     // applied when the node's transform is pushed
    Mat4 _invTransformInPhysics;  // applied when the object's transform is pulled back
};

}  // namespace fern
