#include "host/services/GameCenterViewControllers.h"

namespace host {

void LeaderboardViewController::done() {
    if (_delegate) _delegate->leaderboardViewControllerDidFinish(*this);
}

void AchievementViewController::done() {
    if (_delegate) _delegate->achievementViewControllerDidFinish(*this);
}

void MatchmakerViewController::cancel() {
    if (_delegate) _delegate->matchmakerViewControllerWasCancelled(*this);
}

void MatchmakerViewController::fail(const Error& error) {
    if (_delegate) _delegate->matchmakerViewControllerDidFailWithError(*this, error);
}

void MatchmakerViewController::findMatch(std::shared_ptr<GameMatch> match) {
    if (_delegate) _delegate->matchmakerViewControllerDidFindMatch(*this, std::move(match));
}

}  // namespace host
