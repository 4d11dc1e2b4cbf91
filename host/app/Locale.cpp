/*
 * The locale variables give one base identifier, which decides whether the LANGUAGE list is read
 * at all and stands in when that list yields nothing; "en" is the last resort.
 * `localeLanguageCode` works apart from this, cutting an identifier down to its language.
 */
#include "host/app/Locale.h"

#include <cctype>
#include <cstdlib>

namespace host {

namespace {

// An unset variable and an empty one both give "", so an empty LC_ALL falls through to the next
// variable.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// "pt_BR.UTF-8@euro" -> "pt-BR"; the C and POSIX locales name no language and give "".
std::string identifierFromPosixLocale(const std::string& locale) {
    std::string identifier = locale.substr(0, locale.find_first_of(".@"));
    if (identifier == "C" || identifier == "POSIX") return "";
    for (char& c : identifier) {
        if (c == '_') c = '-';
    }
    return identifier;
}

}  // namespace

std::vector<std::string> preferredLanguages() {
    std::string locale = environment("LC_ALL");
    if (locale.empty()) locale = environment("LC_MESSAGES");
    if (locale.empty()) locale = environment("LANG");
    const std::string base = identifierFromPosixLocale(locale);

    std::vector<std::string> languages;
    // Like gettext, the LANGUAGE list counts only under a real locale.
    if (!base.empty()) {
        const std::string list = environment("LANGUAGE");
        // Empty entries are skipped: "pt_BR::en" gives "pt-BR" from 0 to 5, nothing at 6, then
        // "en" from 7.
        for (std::size_t start = 0; start < list.size();) {
            std::size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            const std::string entry = identifierFromPosixLocale(list.substr(start, end - start));
            if (!entry.empty()) languages.push_back(entry);
            start = end + 1;
        }
        if (languages.empty()) languages.push_back(base);
    }
    if (languages.empty()) languages.push_back("en");
    return languages;
}

std::string localeLanguageCode(const std::string& identifier) {
    std::string code = identifier.substr(0, identifier.find_first_of("-_@."));
    // The cast matters: `tolower` is undefined for negative values other than EOF, which a signed
    // char can hold.
    for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return code;
}

}  // namespace host
