#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace fern_test {

// One GL call as the engine made it: the entry point's name and its arguments as numbers (enums and
// integers exactly, floats as they are, pointers as addresses).
struct GLCall {
    std::string name;
    std::vector<double> args;
};

// Records the GL calls made while it exists. The GL entry points are wrapped in the test program itself:
// each wrapper notes the call and passes it on to the driver, so drawing still happens for real. One
// recorder at a time; extension functions reached through pointers (vertex array objects, buffer mapping)
// are not seen.
class GLRecorder {
public:
    GLRecorder();
    ~GLRecorder();
    GLRecorder(const GLRecorder&) = delete;
    GLRecorder& operator=(const GLRecorder&) = delete;

    // Calls of `name`, or of `name` whose leading arguments are `args`.
    int count(const std::string& name) const;
    int count(const std::string& name, std::initializer_list<double> args) const;
    const std::vector<GLCall>& calls() const { return _calls; }
    // The recorded calls of the given names, in order, as "name(arg, ...)" text.
    std::vector<std::string> trace(std::initializer_list<const char*> names) const;
    void clear() { _calls.clear(); }

    // glGetString(GL_EXTENSIONS) leaves out every extension whose name contains `fragment` until
    // showAllExtensions; the GPU facts must be gathered again to see the change.
    static void hideExtension(const std::string& fragment);
    static void showAllExtensions();
    // glGetIntegerv(GL_MAX_TEXTURE_SIZE) answers at most `size` (0: the driver's own answer); the GPU facts
    // must be gathered again to see the change.
    static void limitMaxTextureSize(int size);

    // The active recorder, if any.
    static GLRecorder* current();
    void add(GLCall call) { _calls.push_back(std::move(call)); }

private:
    std::vector<GLCall> _calls;
};

}  // namespace fern_test
