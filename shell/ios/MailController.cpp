/*
 * Builds a mail composer, presents it from the key window's root view controller and holds it
 * until it reports back. The overload that takes an image turns it into bytes and hands over to
 * the one that takes bytes, which fills and presents the composer. Once the presentation has taken
 * effect, the controller stores the composer and a reference to itself; the finish callback takes
 * both back and lets them go after the dismissal.
 */
#include "shell/ios/MailController.h"

#include "host/app/RunLoop.h"
#include "host/views/Window.h"

namespace {

host::ViewController* keyRootViewController() {
    host::Window* key = host::Window::keyWindow();
    return key ? key->rootViewController() : nullptr;
}

}  // namespace

std::shared_ptr<MailController> MailController::create() {
    return std::shared_ptr<MailController>(new MailController());
}

void MailController::mail(const std::string& recipient, const std::string& subject, const std::string& body,
                          const std::string& imageData, const std::string& imageType) {
    auto composer = std::make_unique<host::MailComposer>();
    composer->setMailComposeDelegate(this);
    composer->setSubject(subject);
    if (!recipient.empty()) composer->setToRecipients({recipient});
    if (!imageData.empty()) {
        if (imageType == "png") composer->addAttachmentData(imageData, "image/png", "screenshot");
        if (imageType == "jpg") composer->addAttachmentData(imageData, "image/jpg", "screenshot");
    }
    composer->setMessageBody(body, false);
    host::ViewController* root = keyRootViewController();
    if (!root) return;
    root->presentViewController(*composer, true);
    // Without a presentation no finish callback would come to clear _self, so nothing is stored
    // and the local composer is freed on return.
    if (composer->presentingViewController() != root) return;
    _composer = std::move(composer);
    // Needs a shared_ptr that already owns this object; the private constructor leaves create() as
    // the way to get one.
    _self = shared_from_this();
}

void MailController::mail(const std::string& recipient, const std::string& subject, const std::string& body,
                          const std::shared_ptr<host::Image>& image, const std::string& imageType) {
    std::string data;
    if (image && imageType == "png") data = image->pngRepresentation();
    if (image && imageType == "jpg") data = image->jpegRepresentation(1.0);
    mail(recipient, subject, body, data, imageType);
}

void MailController::mailComposeControllerDidFinishWithResult(host::MailComposer& controller, Result result,
                                                              const std::string& error) {
    // This object and its composer go once the composer is down; the composer is the caller now.
    std::shared_ptr<MailController> keep = std::move(_self);
    // Shared rather than unique, since a captured unique_ptr would make the lambda below
    // impossible to copy.
    std::shared_ptr<host::MailComposer> composer(std::move(_composer));
    auto release = [keep, composer] {};
    if (host::ViewController* root = keyRootViewController()) {
        root->dismissViewController(true, release);
    } else {
        host::dispatchMain(release);
    }
}
