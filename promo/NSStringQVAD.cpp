/*
 * Turns JSON values into text and hashes text with MD5, keeping no state.
 */
#include "promo/NSStringQVAD.h"

#include <nlohmann/json.hpp>

#include <openssl/evp.h>

#include <cstdio>

#include "host/app/Log.h"

std::optional<std::string> NSStringQVAD::JSONStringFromObject(const nlohmann::json& object) {
    // A discarded value is what the JSON library yields for a failed parse without exceptions.
    if (object.is_discarded()) {
        host::log("Error occered when JSON deserializate NSData to object: %s", "the object is not JSON");
        return std::nullopt;
    }
    // Invalid UTF-8 is replaced, where the default handler would throw.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string NSStringQVAD::MD5Hash(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    std::string out;
    // Two digits and the terminating zero.
    char hex[3];
    for (unsigned int i = 0; i < length; ++i) {
        // The padding keeps the length fixed: byte 0x0A gives "0A", so 16 bytes make 32 digits.
        std::snprintf(hex, sizeof hex, "%02X", digest[i]);
        out += hex;
    }
    return out;
}
