#pragma once
// The dashboard job: on a thread of its own it fetches the figures, writes the page, renders it 1040 px wide
// without network access and leaves the record and the picture in the window's two slots, then raises the
// window's done flag.

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>

#include "dashboard/dashboard_data.hpp"
#include "dashboard/data_source.hpp"
#include "dashboard/guarded_slot.hpp"

namespace platform::ui {
struct Image;
}
namespace quilldash {
struct PageImage;
}

namespace vantorel::dashboard {

// The window's slots, created with its root view and shared with every job it starts.
using DashboardResultSlot = GuardedSlot<std::optional<DashboardData>>;
using DashboardImageSlot = GuardedSlot<std::shared_ptr<const platform::ui::Image>>;

constexpr std::uint32_t dashboard_page_width = 1040;

struct DashboardJob {
    std::filesystem::path project_folder;
    std::shared_ptr<DashboardResultSlot> dashboard_result;
    std::shared_ptr<DashboardImageSlot> dashboard_image;
    std::shared_ptr<std::atomic<bool>> dashboard_done;
};

// Runs the whole job on the calling thread (the job's own); blocks up to the fetch deadline.
void dashboard_snapshot(DashboardJob job, const DashboardFetchOptions& options = {});

// The renderer's R, G, B, A picture as the UI's B, G, R, A image, exchanged in place and moved without a copy;
// none when a side is 0 or the buffer is shorter than width × height × 4.
std::shared_ptr<const platform::ui::Image> dashboard_picture(quilldash::PageImage page);

}  // namespace vantorel::dashboard
