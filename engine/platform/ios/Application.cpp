/*
 * Starts the main loop on iOS and answers questions about the language and the device. The
 * constructor records the object as the shared instance and the destructor clears it, so
 * getInstance gives null before and after its life. A language goes from the preferred tag through
 * a two-letter code to the table's enum value, with English for codes the table lacks.
 */
#include "platform/ios/Application.h"

#include <cstring>
#include <optional>

#include "host/app/Application.h"
#include "host/app/Device.h"
#include "host/app/Locale.h"
#include "host/data/UserDefaults.h"
#include "platform/ios/FernDirectorCaller.h"

namespace fern {

namespace {

Application* s_sharedApplication = nullptr;

struct LanguageCode {
    const char* code;
    LanguageType language;
};

constexpr LanguageCode kLanguages[] = {
    {"en", LanguageType::ENGLISH},   {"zh", LanguageType::CHINESE},   {"fr", LanguageType::FRENCH},
    {"it", LanguageType::ITALIAN},   {"de", LanguageType::GERMAN},    {"es", LanguageType::SPANISH},
    {"nl", LanguageType::DUTCH},     {"ru", LanguageType::RUSSIAN},   {"ko", LanguageType::KOREAN},
    {"ja", LanguageType::JAPANESE},  {"hu", LanguageType::HUNGARIAN}, {"pt", LanguageType::PORTUGUESE},
    {"ar", LanguageType::ARABIC},    {"nb", LanguageType::NORWEGIAN}, {"pl", LanguageType::POLISH},
    {"tr", LanguageType::TURKISH},   {"uk", LanguageType::UKRAINIAN}, {"ro", LanguageType::ROMANIAN},
    {"bg", LanguageType::BULGARIAN},
};

// The first preferred language: the user defaults' list, else the process's locale.
std::string firstPreferredLanguage() {
    std::optional<host::PlistValue> languages = host::UserDefaults::standard().objectForKey("AppleLanguages");
    // The stored value may be absent, of another type or empty, and only a filled array has a
    // front to read.
    if (languages && languages->type() == host::PlistValue::Type::Array && !languages->array().empty()) {
        return languages->array().front().stringValue();
    }
    return host::preferredLanguages().front();
}

}  // namespace

Application::Application() {
    s_sharedApplication = this;
}

Application::~Application() {
    s_sharedApplication = nullptr;
}

Application* Application::getInstance() {
    return s_sharedApplication;
}

int Application::run() {
    // The loop starts only when the launch callback returns true; the result is 0 either way.
    if (applicationDidFinishLaunching()) FernDirectorCaller::sharedDirectorCaller()->startMainLoop();
    return 0;
}

void Application::setAnimationInterval(float interval) {
    FernDirectorCaller::sharedDirectorCaller()->setAnimationInterval(static_cast<double>(interval));
}

const char* Application::getCurrentLanguageCode() {
    // One static buffer serves every call, so a later call overwrites the text behind an earlier
    // pointer.
    static char code[3];
    const std::string language = host::localeLanguageCode(firstPreferredLanguage());
    // Copies at most two characters, and strncpy adds no terminator when it fills them, so the
    // next line does. A three-letter code is cut: "fil" becomes "fi".
    std::strncpy(code, language.c_str(), 2);
    code[2] = '\0';
    return code;
}

LanguageType Application::getCurrentLanguage() {
    const char* code = getCurrentLanguageCode();
    for (const LanguageCode& entry : kLanguages) {
        if (std::strcmp(entry.code, code) == 0) return entry.language;
    }
    return LanguageType::ENGLISH;
}

ApplicationProtocol::Platform Application::getTargetPlatform() {
    // Every idiom other than Pad is reported as an iPhone.
    return host::Device::current().idiom == host::Idiom::Pad ? Platform::OS_IPAD : Platform::OS_IPHONE;
}

bool Application::openURL(const std::string& url) {
    return host::Application::shared().openURL(url);
}

}  // namespace fern
