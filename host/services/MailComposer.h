#pragma once

#include <string>
#include <vector>

#include "host/views/NavigationController.h"

namespace host {

class MailComposer;

// Told how the user left the composer. Held weakly.
class MailComposerDelegate {
public:
    enum class Result { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };
    virtual ~MailComposerDelegate() = default;
    // `error` is empty unless the result is Failed.
    virtual void mailComposeControllerDidFinishWithResult(MailComposer& controller, Result result,
                                                          const std::string& error) = 0;
};

// The platform's in-app mail composer: a controller, presented modally, holding a mail the user then
// sends or cancels. This machine sends no mail: the composer keeps what it was given, and `finish` is
// the user leaving it (tests call it). Whether the composer exists and whether it can send are set
// here; by default it exists and cannot send, as on a device without a mail account.
class MailComposer : public NavigationController {
public:
    struct Attachment {
        std::string data;
        std::string mimeType;
        std::string fileName;
    };

    static bool isAvailable();
    static void setAvailable(bool available);
    static bool canSendMail();
    static void setCanSendMail(bool canSend);

    MailComposerDelegate* mailComposeDelegate() const { return _delegate; }
    void setMailComposeDelegate(MailComposerDelegate* delegate) { _delegate = delegate; }

    void setSubject(std::string subject) { _subject = std::move(subject); }
    const std::string& subject() const { return _subject; }
    void setToRecipients(std::vector<std::string> recipients) { _toRecipients = std::move(recipients); }
    const std::vector<std::string>& toRecipients() const { return _toRecipients; }
    void setMessageBody(std::string body, bool isHTML);
    const std::string& messageBody() const { return _body; }
    bool isBodyHTML() const { return _bodyIsHTML; }
    void addAttachmentData(std::string data, std::string mimeType, std::string fileName);
    const std::vector<Attachment>& attachments() const { return _attachments; }

    // The user leaves the composer: the delegate is told.
    void finish(MailComposerDelegate::Result result, const std::string& error = {});

private:
    MailComposerDelegate* _delegate = nullptr;
    std::string _subject;
    std::vector<std::string> _toRecipients;
    std::string _body;
    bool _bodyIsHTML = false;
    std::vector<Attachment> _attachments;
};

}  // namespace host
