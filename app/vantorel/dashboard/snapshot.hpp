#pragma once
// The dashboard job: on a thread of its own it fetches the figures, writes the page, renders it 1040 px wide
// without network access and leaves the record and the picture in the window's two shared slots, then raises
// the window's done flag.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "dashboard/dashboard_data.hpp"
#include "dashboard/data_source.hpp"

namespace platform::ui {
struct Image;
}
namespace quilldash {
struct PageImage;
}

namespace vantorel::dashboard {

// What the window's two slots hold: the last record, and the last picture (none when the page gave none).
// The picture is shared, never copied: every frame that shows it takes one more reference.
using DashboardResultValue = std::optional<DashboardData>;
using DashboardImageValue = std::shared_ptr<const platform::ui::Image>;

// Replace a slot's content whole under its lock; the old content is released.
using DashboardResultStore = std::function<void(DashboardResultValue)>;
using DashboardImageStore = std::function<void(DashboardImageValue)>;

// The store of a window's shared slot (anything with `store(value)`, which replaces the value under its
// lock). The new value is complete before the lock is taken, so a slot is never left half-written.
template <class Slot, class Value>
std::function<void(Value)> dashboard_store_of(std::shared_ptr<Slot> slot) {
    return [slot = std::move(slot)](Value next) { slot->store(std::move(next)); };
}

constexpr std::uint32_t dashboard_page_width = 1040;

// One job's input, moved into its thread; it holds one reference to each of the window's shared objects
// until it ends.
struct DashboardJob {
    std::filesystem::path project_folder;
    DashboardResultStore store_result;
    DashboardImageStore store_image;
    std::shared_ptr<std::atomic<bool>> dashboard_done;
    vantorel_core::Language language = vantorel_core::Language::English;  // the window's, for the page's texts
};

template <class ResultSlot, class ImageSlot>
DashboardJob dashboard_job_for(std::filesystem::path project_folder,
                               std::shared_ptr<ResultSlot> dashboard_result,
                               std::shared_ptr<ImageSlot> dashboard_image,
                               std::shared_ptr<std::atomic<bool>> dashboard_done) {
    return DashboardJob{std::move(project_folder),
                        dashboard_store_of<ResultSlot, DashboardResultValue>(std::move(dashboard_result)),
                        dashboard_store_of<ImageSlot, DashboardImageValue>(std::move(dashboard_image)),
                        std::move(dashboard_done)};
}

// Runs the whole job on the calling thread (the job's own); blocks up to the fetch deadline.
void dashboard_snapshot(DashboardJob job, const DashboardFetchOptions& options = {});

// The renderer's R, G, B, A picture as the UI's B, G, R, A image, exchanged in place and moved without a
// copy; none when a side is 0 or the buffer is shorter than width × height × 4.
DashboardImageValue dashboard_picture(quilldash::PageImage page);

}  // namespace vantorel::dashboard
