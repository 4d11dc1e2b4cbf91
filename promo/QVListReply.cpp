#include "promo/QVListReply.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "host/Log.h"

namespace {

std::optional<double> numberIn(const nlohmann::json& value) {
    if (value.is_number()) return value.get<double>();
    if (!value.is_string()) return std::nullopt;
    const std::string& text = value.get_ref<const std::string&>();
    if (text.empty() || text.size() > 32) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double number = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(number)) return std::nullopt;
    return number;
}

}  // namespace

QVListReply QVListReply::read(const nlohmann::json& reply) {
    QVListReply result;
    if (!reply.is_object()) return result;
    if (auto status = reply.find("status"); status != reply.end()) {
        std::optional<double> number = numberIn(*status);
        if (number && std::floor(*number) == *number && std::fabs(*number) < 1e15) {
            result.status = static_cast<long long>(*number);
        }
    }
    if (auto timer = reply.find("timer"); timer != reply.end()) {
        if (std::optional<double> seconds = numberIn(*timer)) {
            if (*seconds < kMinimumTimer || *seconds > kMaximumTimer) {
                host::log("list reply: refresh period %g s held to [%g, %g]", *seconds, kMinimumTimer, kMaximumTimer);
            }
            result.timer = std::fmin(std::fmax(*seconds, kMinimumTimer), kMaximumTimer);
        }
    }
    if (auto data = reply.find("data"); data != reply.end() && data->is_object()) {
        if (auto list = data->find("list"); list != data->end() && list->is_array()) result.list = *list;
    }
    return result;
}

const nlohmann::json* QVListReply::firstEntry() const {
    if (!list || list->empty() || !list->front().is_object()) return nullptr;
    return &list->front();
}
