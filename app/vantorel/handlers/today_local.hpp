#pragma once
// Today's date in the local time zone.
// Least form kept until the update loop's own version (with its injectable clock) lands.

#include "vantorel_core/planner/calendar.hpp"

namespace vantorel::handlers {

vantorel_core::Date today_local();

}  // namespace vantorel::handlers
