#pragma once

#include <memory>
#include <string>

#include "host/views/AlertView.h"
#include "host/views/Image.h"

// Hands links to the platform: web pages, the store page of an application, a map search, the feedback
// mail link with a device footer, posts to two social applications by their URL schemes, phone calls and
// text messages; for mail it prefers the in-app composer.
class URLUtil : public host::AlertViewDelegate {
public:
    static constexpr const char* kStoreHost = "itunes.apple.com";
    static constexpr const char* kMapHost = "maps.google.com";

    static URLUtil& sharedInstance();

    // The text as it is.
    static void launchURL(const std::string& url);
    static void launchAppstore(const std::string& appID);
    static void launchGoogleMap(const std::string& search);
    // The feedback mail link: recipient (may be empty), subject and a body footer with the system and
    // game versions and `code`.
    static void launchAppleMail(const std::string& recipient, const std::string& code);
    static void sendTwitterMsg(const std::string& message, const std::string& appID);
    static void sendFacebookMsg(const std::string& message);
    static void launchPhone(const std::string& number);
    static void launchSMS(const std::string& number);

    // Percent-escaped UTF-8, reserved characters included: one text can stand as one query value.
    static std::string urlEncodeValue(const std::string& text);

    // The in-app composer when it can send mail; the feedback link when there is no composer; else an
    // alert offering to set mail up. The first argument is not read.
    static void launchAppleMailInApp(const std::string& unused, const std::string& recipient,
                                     const std::string& subject, const std::string& body,
                                     const std::shared_ptr<host::Image>& image, const std::string& imageType);

    // "确定" (index 1) on the no-mail-account alert opens the feedback link without a recipient.
    void alertViewClickedButtonAtIndex(host::AlertView& alertView, long buttonIndex) override;

private:
    URLUtil() = default;
};
