#include "state/today_local.hpp"

#include <ctime>
#include <mutex>

#include "state/window_services.hpp"

namespace vantorel::handlers {

LocalTime system_local_time() {
    const std::time_t now = std::time(nullptr);
    // std::localtime hands out one buffer per process; the lock keeps concurrent callers apart. It also
    // looks at the zone's file each time, which the update loop would do 20 times a second: the local
    // minute changes only with the minute of the system clock (zones lie whole minutes apart), so the
    // minute's answer is kept, and a change of zone shows from the next minute on.
    static std::mutex localtime_mutex;
    static std::time_t answered_minute = -1;
    static LocalTime answer;
    std::lock_guard lock(localtime_mutex);
    if (now / 60 == answered_minute) return answer;
    const std::tm* found = std::localtime(&now);
    if (found == nullptr) return LocalTime{};
    const std::tm local = *found;
    answer = LocalTime{local.tm_year + 1900, static_cast<std::uint32_t>(local.tm_mon + 1),
                       static_cast<std::uint32_t>(local.tm_mday), static_cast<std::uint32_t>(local.tm_hour),
                       static_cast<std::uint32_t>(local.tm_min)};
    answered_minute = now / 60;
    return answer;
}

LocalTime local_now() {
    const shell::WindowServices& services = shell::installed_window_services();
    return services.local_time ? services.local_time() : system_local_time();
}

vantorel_core::Date today_local() {
    const LocalTime now = local_now();
    return vantorel_core::Date{now.year, now.month, now.day};
}

}  // namespace vantorel::handlers
