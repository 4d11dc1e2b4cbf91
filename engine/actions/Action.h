#pragma once

#include <string>

#include "base/Ref.h"

namespace fern {

class Node;

// Changes a node over time. The action manager starts it on its target and steps it once per frame.
class Action : public Ref, public Clonable {
public:
    virtual std::string getDescription() const;
    // A new autoreleased copy with the same parameters and no target; null for the base.
    Action* clone() const override;
    // A new autoreleased action that runs backwards; null when the action cannot.
    virtual Action* reverse() const;
    virtual bool isDone() const;
    virtual void startWithTarget(Node* target);
    virtual void stop();
    // dt: seconds since the previous frame.
    virtual void step(float dt);
    // t: progress from 0 to 1.
    virtual void update(float t);

    Node* getTarget() const { return _target; }
    // The node the action was started on; kept after the action stops.
    Node* getStartTarget() const { return _startTarget; }
    void setStartTarget(Node* startTarget) { _startTarget = startTarget; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

protected:
    Action();

    Node* _startTarget = nullptr;
    Node* _target = nullptr;
    int _tag = -1;
    int _scriptType = 0;
};

// An action with a duration in seconds.
class FiniteTimeAction : public Action {
public:
    FiniteTimeAction* clone() const override;
    FiniteTimeAction* reverse() const override;

    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }

protected:
    FiniteTimeAction() = default;

    float _duration = 0;
};

}  // namespace fern
