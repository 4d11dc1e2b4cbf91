/*
 * Builds links for the store, maps, mail, phone, messages and social apps and opens them through
 * the shared application. Values placed inside a query or path go through urlEncodeValue, while a
 * mail link is escaped whole, keeping its delimiters. In-app mail uses MailController where it
 * can, and otherwise falls back to the mail link or to an alert whose answer comes back to the
 * shared instance.
 */
#include "shell/ios/URLUtil.h"

#include "host/app/Application.h"
#include "host/data/Bundle.h"
#include "host/app/Device.h"
#include "host/services/MailComposer.h"
#include "shell/ios/MailController.h"
#include "shell/ios/PercentEscape.h"

namespace {

// The platform's escaping of a whole link: what a URL cannot hold becomes a percent escape, while the
// link's own delimiters stay.
std::string escapeLink(const std::string& text) {
    // The percent sign is not among the kept characters, so text must arrive unescaped: "%20"
    // would become "%2520".
    return percentEscape(text, "!*'();:@&=+$,/?#");
}

std::string appstoreLink(const std::string& appID) {
    return std::string("http://") + URLUtil::kStoreHost + "/app/id" + appID;
}

void open(const std::string& url) {
    host::Application::shared().openURL(url);
}

}  // namespace

URLUtil& URLUtil::sharedInstance() {
    static URLUtil instance;
    return instance;
}

void URLUtil::launchURL(const std::string& url) {
    open(url);
}

void URLUtil::launchAppstore(const std::string& appID) {
    open(appstoreLink(appID));
}

void URLUtil::launchGoogleMap(const std::string& search) {
    open(std::string("http://") + kMapHost + "/maps?q=" + escapeLink(search));
}

void URLUtil::launchAppleMail(const std::string& recipient, const std::string& code) {
    const host::Bundle& bundle = host::Bundle::main();
    std::string link = "mailto:" + recipient;
    link += "?cc=&bcc=";
    // The subject is the bundle's name and the Chinese word for feedback; the body asks the writer
    // to keep the lines below the rule, which give system version, game version and code.
    link += "&subject=" + bundle.infoString("CFBundleName") + "反馈";
    link += "&body=<b> </b> \n\n\n\n-------以下内容请保留--------\n";
    link += "系统版本: " + host::Device::systemVersion() + " \n";
    link += " 游戏版本: " + bundle.infoString("CFBundleVersion") + " \n";
    link += " Code:" + code;
    open(escapeLink(link));
}

void URLUtil::sendTwitterMsg(const std::string& message, const std::string& appID) {
    // Escaping the message and store link together turns the link's ":" and "/" into %3A and %2F,
    // so both travel as one query value.
    open("twitter://post?message=" + urlEncodeValue(message + " " + appstoreLink(appID)));
}

void URLUtil::sendFacebookMsg(const std::string& message) {
    open("fb://post/" + urlEncodeValue(message));
}

void URLUtil::launchPhone(const std::string& number) {
    open("tel://" + number);
}

void URLUtil::launchSMS(const std::string& number) {
    open("sms:" + number);
}

std::string URLUtil::urlEncodeValue(const std::string& text) {
    return percentEscape(text);
}

void URLUtil::launchAppleMailInApp(const std::string& unused, const std::string& recipient,
                                   const std::string& subject, const std::string& body,
                                   const std::shared_ptr<host::Image>& image, const std::string& imageType) {
    if (!host::MailComposer::isAvailable()) {
        // The link carries its own subject and body, so of the caller's values only the recipient
        // is used here.
        launchAppleMail(recipient, "");
    } else if (host::MailComposer::canSendMail()) {
        // The pointer from create() ends with this statement; the controller lives on only if
        // mail() presented the composer and stored its self reference.
        MailController::create()->mail(recipient, subject, body, image, imageType);
    } else {
        // The alert calls back after this method has returned, so its delegate is the static
        // instance.
        host::AlertView::create("", "系统未设置邮箱，现在是否进行设置？", &sharedInstance(), "取消", {"确定"})
            ->show();
    }
}

void URLUtil::alertViewClickedButtonAtIndex(host::AlertView& alertView, long buttonIndex) {
    // Index 1 is the confirming button, the first one after cancel; any other answer does nothing.
    if (buttonIndex == 1) launchAppleMail("", "");
}
