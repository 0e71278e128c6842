/*
 * Holds the process-wide logger pointer; the release store pairs with the acquire load, so a
 * reader sees the logger fully built.
 */
#include "vantorel_core/log/log.hpp"

namespace vantorel_core::log {

namespace {
std::atomic<Logger*> current_logger{nullptr};
}

void install(Logger* logger) { current_logger.store(logger, std::memory_order_release); }

Logger* installed() { return current_logger.load(std::memory_order_acquire); }

}  // namespace vantorel_core::log
