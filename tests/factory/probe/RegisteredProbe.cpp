#include "base/ObjectFactory.h"
#include "base/Ref.h"

// Nothing refers to this file: it only registers a class, as widget classes do. It reaches the factory only
// when its library is linked whole.
namespace {

class RegisteredProbe : public fern::Ref {};

fern::Ref* createProbe() {
    return new RegisteredProbe();
}

const fern::ObjectFactory::TypeInfo s_probeType("RegisteredProbe", createProbe);

}  // namespace
