#pragma once

#include <memory>
#include <string>

#include "host/views/Image.h"
#include "host/services/MailComposer.h"

// Puts up the platform's mail composer with a mail ready to send, an optional screenshot attached. The
// controller keeps itself, and its composer, until the composer is dismissed.
class MailController : public host::MailComposerDelegate,
                       public std::enable_shared_from_this<MailController> {
public:
    static std::shared_ptr<MailController> create();

    // An empty recipient leaves the recipient list empty. The image data is attached as "screenshot"
    // for the types "png" and "jpg" only.
    void mail(const std::string& recipient, const std::string& subject, const std::string& body,
              const std::string& imageData, const std::string& imageType);
    // The image made into data of the type ("png" or "jpg"; none for another type).
    void mail(const std::string& recipient, const std::string& subject, const std::string& body,
              const std::shared_ptr<host::Image>& image, const std::string& imageType);

    void mailComposeControllerDidFinishWithResult(host::MailComposer& controller, Result result,
                                                  const std::string& error) override;

private:
    MailController() = default;

    std::unique_ptr<host::MailComposer> _composer;
    std::shared_ptr<MailController> _self;
};
