#pragma once

#include <functional>
#include <string>
#include <unordered_map>

namespace fern {

class Ref;

// Process-wide registry from a class name to a function that makes an instance, so that data can name the
// classes it wants made. Classes register from static initialisers by defining a static TypeInfo.
class ObjectFactory {
public:
    using Instance = Ref* (*)();
    using InstanceFunc = std::function<Ref*()>;

    struct TypeInfo {
        // Registers a copy of itself with the factory; the first registration of a name wins.
        TypeInfo(const std::string& type, Instance instance);
        TypeInfo(const TypeInfo& other);
        TypeInfo& operator=(const TypeInfo& other) = default;
        ~TypeInfo();

        std::string _type;
        Instance _fun = nullptr;
        InstanceFunc _func;
    };

    static ObjectFactory* getInstance();

    virtual ~ObjectFactory();

    void registerType(const TypeInfo& type);
    // A new object of the registered class, or null when the name is unknown or has no create function.
    Ref* createObject(const std::string& name) const;

private:
    ObjectFactory();

    std::unordered_map<std::string, TypeInfo> _typeMap;
};

}  // namespace fern
