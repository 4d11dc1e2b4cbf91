/*
 * Keeps one map from class name to create function, filled by TypeInfo objects as they are
 * constructed and read by createObject when a name has to become an object.
 */
#include "base/ObjectFactory.h"

#include <new>

namespace fern {

namespace {
ObjectFactory* s_objectFactory = nullptr;
}

ObjectFactory::TypeInfo::TypeInfo(const std::string& type, Instance instance) : _type(type), _fun(instance) {
    ObjectFactory::getInstance()->registerType(*this);
}

// Unlike the constructor above, copying does not register, so registerType can store its copy
// without calling itself again.
ObjectFactory::TypeInfo::TypeInfo(const TypeInfo& other)
    : _type(other._type), _fun(other._fun), _func(other._func) {}

ObjectFactory::TypeInfo::~TypeInfo() {
    _type.clear();
    _fun = nullptr;
    _func = nullptr;
}

ObjectFactory* ObjectFactory::getInstance() {
    // Made on first use from static initialisers, whose order across files is not defined.
    if (!s_objectFactory) s_objectFactory = new (std::nothrow) ObjectFactory();
    return s_objectFactory;
}

ObjectFactory::ObjectFactory() {
    _typeMap.max_load_factor(1.0f);
}

ObjectFactory::~ObjectFactory() {
    _typeMap.clear();
}

void ObjectFactory::registerType(const TypeInfo& type) {
    _typeMap.emplace(type._type, type);
}

Ref* ObjectFactory::createObject(const std::string& name) const {
    auto it = _typeMap.find(name);
    if (it == _typeMap.end()) return nullptr;
    // The plain function pointer is tried first; _func serves a TypeInfo that has no _fun.
    if (it->second._fun) return it->second._fun();
    if (it->second._func) return it->second._func();
    return nullptr;
}

}  // namespace fern
