#pragma once

namespace fern {

class __Integer;
class __String;
class __Array;

// Double dispatch over the legacy value objects: each one hands itself to the matching visit.
class DataVisitor {
public:
    virtual ~DataVisitor() = default;
    virtual void visit(const __Integer* value) = 0;
    virtual void visit(const __String* value) = 0;
    virtual void visit(const __Array* value) = 0;
};

}  // namespace fern
