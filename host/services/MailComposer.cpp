/*
 * Keeps the process-wide answers to whether mail can be composed and sent, apart from each
 * composer's own body and attachments, and passes the user's leaving on to the delegate.
 */
#include "host/services/MailComposer.h"

#include "host/app/LaunchRegistry.h"

namespace host {

namespace {

bool available = true;
bool canSend = false;

// A new process's composer is available and cannot send.
const LaunchStepRegistration s_launchStep(LaunchStep::MAIL_COMPOSER, [] {
    available = true;
    canSend = false;
});

}  // namespace

bool MailComposer::isAvailable() {
    return available;
}

void MailComposer::setAvailable(bool isAvailable) {
    available = isAvailable;
}

bool MailComposer::canSendMail() {
    // Hiding the composer masks `canSend` without clearing it, so making it available again
    // restores the earlier answer.
    return available && canSend;
}

void MailComposer::setCanSendMail(bool canSendMail) {
    canSend = canSendMail;
}

void MailComposer::setMessageBody(std::string body, bool isHTML) {
    _body = std::move(body);
    _bodyIsHTML = isHTML;
}

void MailComposer::addAttachmentData(std::string data, std::string mimeType, std::string fileName) {
    _attachments.push_back({std::move(data), std::move(mimeType), std::move(fileName)});
}

void MailComposer::finish(MailComposerDelegate::Result result, const std::string& error) {
    // Without a delegate the result is dropped; the composer's contents stay as they were either
    // way.
    if (_delegate) _delegate->mailComposeControllerDidFinishWithResult(*this, result, error);
}

}  // namespace host
