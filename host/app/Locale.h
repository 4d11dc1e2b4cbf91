#pragma once

#include <string>
#include <vector>

namespace host {

// The user's preferred languages, most preferred first, as locale identifiers ("pt-BR", "en"). Taken
// from the environment the way gettext reads it (LC_ALL, LC_MESSAGES, LANG, then the LANGUAGE list);
// never empty: "en" when nothing usable is set. The user defaults register this list as "AppleLanguages".
std::vector<std::string> preferredLanguages();

// The language-code component of a locale identifier: "pt-BR" -> "pt", "zh_Hans_CN" -> "zh"; lower case.
std::string localeLanguageCode(const std::string& identifier);

}  // namespace host
