#pragma once

#include <string>

#include "base/Data.h"
#include "base/ResetRegistry.h"

namespace fern {

// Small persistent settings (booleans, numbers, strings, bytes) kept in the platform's user defaults.
// Values left by older installations in the caches folder's "UserDefault.xml" move into the user
// defaults one key at a time, as each key is read or written; each key moves once, even when the file
// cannot be rewritten. Built on the platform's store, it is implemented with the platform classes
// (platform/ios/UserDefault.cpp).
class UserDefault {
public:
    // While one lives, flush only notes that a write is due; the outermost one does that write when
    // it ends. Keys set and flushed inside it reach the disk together, in one atomic replace of the
    // store's file: a process killed meanwhile leaves the file as it was before.
    class FlushBatch {
    public:
        FlushBatch();
        ~FlushBatch();
        FlushBatch(const FlushBatch&) = delete;
        FlushBatch& operator=(const FlushBatch&) = delete;
    };

    static UserDefault* getInstance();
    static void destroyInstance();
    static void initXmlFilePath();

    virtual bool getBoolForKey(const char* key, bool defaultValue);
    bool getBoolForKey(const char* key) { return getBoolForKey(key, false); }
    virtual int getIntegerForKey(const char* key, int defaultValue);
    int getIntegerForKey(const char* key) { return getIntegerForKey(key, 0); }
    virtual float getFloatForKey(const char* key, float defaultValue);
    float getFloatForKey(const char* key) { return getFloatForKey(key, 0.0f); }
    virtual double getDoubleForKey(const char* key, double defaultValue);
    double getDoubleForKey(const char* key) { return getDoubleForKey(key, 0.0); }
    virtual std::string getStringForKey(const char* key, const std::string& defaultValue);
    std::string getStringForKey(const char* key) { return getStringForKey(key, std::string()); }
    virtual Data getDataForKey(const char* key, const Data& defaultValue);
    Data getDataForKey(const char* key) { return getDataForKey(key, Data::Null); }

    // Setters keep the value in memory; flush writes it to disk.
    virtual void setBoolForKey(const char* key, bool value);
    virtual void setIntegerForKey(const char* key, int value);
    virtual void setFloatForKey(const char* key, float value);
    virtual void setDoubleForKey(const char* key, double value);
    virtual void setStringForKey(const char* key, const std::string& value);
    virtual void setDataForKey(const char* key, const Data& value);
    virtual void flush();
    virtual void deleteValueForKey(const char* key);

    virtual ~UserDefault();

    // A text as the store keeps it, in memory and on disk alike: up to its first zero byte, with what the
    // store's file cannot hold (ill-formed UTF-8, most control characters) replaced. Strings are stored
    // and read back in this form, so a text compares with a stored one only once in it. Keys are taken in
    // this form too, the legacy file's names among them: keys alike in it are one key.
    static std::string storedText(const std::string& text);

    // The legacy file's full path (empty until initXmlFilePath has run).
    static const std::string& getXmlFilePath();

private:
    // Back to a new process: the store goes and the legacy path is computed again at the next
    // getInstance (a test program changes the data folder between tests).
    static const LaunchStepRegistration s_launchStep;

    UserDefault();

    static UserDefault* s_userDefault;
    static std::string s_filePath;
};

}  // namespace fern
