#include "host/services/GameCenterViewControllers.h"

namespace host {

void LeaderboardViewController::done() {
    if (delegate_) delegate_->leaderboardViewControllerDidFinish(*this);
}

void AchievementViewController::done() {
    if (delegate_) delegate_->achievementViewControllerDidFinish(*this);
}

void MatchmakerViewController::cancel() {
    if (delegate_) delegate_->matchmakerViewControllerWasCancelled(*this);
}

void MatchmakerViewController::fail(const Error& error) {
    if (delegate_) delegate_->matchmakerViewControllerDidFailWithError(*this, error);
}

void MatchmakerViewController::findMatch(std::shared_ptr<GameMatch> match) {
    if (delegate_) delegate_->matchmakerViewControllerDidFindMatch(*this, std::move(match));
}

}  // namespace host
