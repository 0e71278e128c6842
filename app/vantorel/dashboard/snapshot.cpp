#include "dashboard/snapshot.hpp"

#include <limits>

#include "dashboard/dashboard_page.hpp"
#include "platform/ui/image.hpp"
#include "quilldash/render.hpp"

namespace vantorel::dashboard {

DashboardImageValue dashboard_picture(quilldash::PageImage page) {
    if (page.width == 0 || page.height == 0)
        return nullptr;
    std::vector<std::uint8_t>& pixels = page.pixels;
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
        std::swap(pixels[i], pixels[i + 2]);
    // The needed size in 64-bit arithmetic; a product that would not fit is a buffer too short.
    const std::uint64_t width = page.width, height = page.height;
    if (width > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ||
        height > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
        return nullptr;
    const std::uint64_t row_bytes = width * 4;
    if (height > std::numeric_limits<std::uint64_t>::max() / row_bytes || pixels.size() < row_bytes * height)
        return nullptr;
    pixels.resize(row_bytes * height);  // a longer buffer keeps its storage; rows stay packed
    auto image = std::make_shared<platform::ui::Image>();
    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);
    image->format = platform::ui::PixelFormat::Bgra8;
    image->pixels = std::move(pixels);
    return image;
}

void dashboard_snapshot(DashboardJob job, const DashboardFetchOptions& options) {
    DashboardFetchOptions in_language = options;
    in_language.language = job.language;
    DashboardData data = fetch_dashboard_metrics(job.project_folder, in_language);
    const std::string page = render_dashboard_html(data, job.language);
    DashboardImageValue picture =
        dashboard_picture(quilldash::render_page(page, dashboard_page_width, false));
    // One slot after the other, never both locks at once; the flag last, so that whoever sees it set also
    // sees both slots written.
    job.store_result(std::move(data));
    job.store_image(std::move(picture));
    job.dashboard_done->store(true);
}

}  // namespace vantorel::dashboard
