/*
 * Shows the rating and update prompts from the server configuration through one shared routine.
 * Both public methods read their texts, link and switch at the moment of the call and pass them to
 * showPrompt, which builds the alert and routes the chosen button to a callback.
 */
#include "promo/QVPopupManager.h"

#include "host/views/AlertView.h"
#include "promo/QVInterface.h"
#include "promo/QVLinks.h"

QVPopupManager& QVPopupManager::sharedManager() {
    static QVPopupManager manager;
    return manager;
}

void QVPopupManager::showRate(Callback accept, Callback cancel) {
    const QVInterface& configuration = QVInterface::sharedInstance();
    showPrompt(configuration.comment_ctrl_switch(), configuration.comment_content(),
               configuration.comment_btncancel(), configuration.comment_btnok(),
               configuration.comment_download_link(), std::move(accept), std::move(cancel));
}

void QVPopupManager::showUpdate(Callback accept, Callback cancel) {
    const QVInterface& configuration = QVInterface::sharedInstance();
    showPrompt(configuration.itunes_update_ctrl_switch(), configuration.itunes_update_content(),
               configuration.itunes_update_btncancel(), configuration.itunes_update_btnok(),
               configuration.itunes_updated_url(), std::move(accept), std::move(cancel));
}

void QVPopupManager::showPrompt(int32_t switchValue, const std::string& message,
                                const std::string& cancelTitle, const std::string& acceptTitle,
                                const std::string& link, Callback accept, Callback cancel) {
    // With any other switch value neither callback runs, so a caller cannot count on hearing back.
    if (switchValue != 1) return;
    auto alert = host::AlertView::create("", message, nullptr, cancelTitle, {acceptTitle});
    // The handler runs after showPrompt has returned, so it owns copies of the link and the
    // callbacks. Index 0 is the cancel button and 1 the accept button.
    alert->setClickHandler(
        [link, accept = std::move(accept), cancel = std::move(cancel)](host::AlertView&, long index) {
            if (index == 1) {
                // Called whatever becomes of the link.
                QVLinks::openServerLink(link);
                if (accept) accept();
            } else if (index == 0) {
                if (cancel) cancel();
            }
        });
    alert->show();
}
