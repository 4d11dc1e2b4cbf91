#include "host/services/MailComposer.h"

namespace host {

namespace {

bool available = true;
bool canSend = false;

}  // namespace

bool MailComposer::isAvailable() {
    return available;
}

void MailComposer::setAvailable(bool isAvailable) {
    available = isAvailable;
}

bool MailComposer::canSendMail() {
    return available && canSend;
}

void MailComposer::setCanSendMail(bool canSendMail) {
    canSend = canSendMail;
}

void MailComposer::setMessageBody(std::string body, bool isHTML) {
    body_ = std::move(body);
    bodyIsHTML_ = isHTML;
}

void MailComposer::addAttachmentData(std::string data, std::string mimeType, std::string fileName) {
    attachments_.push_back({std::move(data), std::move(mimeType), std::move(fileName)});
}

void MailComposer::finish(MailComposerDelegate::Result result, const std::string& error) {
    if (delegate_) delegate_->mailComposeControllerDidFinishWithResult(*this, result, error);
}

}  // namespace host
