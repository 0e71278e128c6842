#include "state/today_local.hpp"

#include <ctime>
#include <mutex>

#include "state/window_services.hpp"

namespace vantorel::handlers {

LocalTime system_local_time() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    {
        // std::localtime hands out one buffer per process; the lock keeps concurrent callers apart.
        static std::mutex localtime_mutex;
        std::lock_guard lock(localtime_mutex);
        const std::tm* found = std::localtime(&now);
        if (found == nullptr) return LocalTime{};
        local = *found;
    }
    return LocalTime{local.tm_year + 1900, static_cast<std::uint32_t>(local.tm_mon + 1),
                     static_cast<std::uint32_t>(local.tm_mday), static_cast<std::uint32_t>(local.tm_hour),
                     static_cast<std::uint32_t>(local.tm_min)};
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
