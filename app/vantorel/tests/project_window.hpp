#pragma once
// A main window on one project, as a user keeps it: one pane on the project folder, both side panels open
// with the Files tab showing the folder's files, a sampled status bar. The window-size tests and the
// half-screen picture draw it with long project and file names.

#include <filesystem>
#include <initializer_list>
#include <string>

#include "file_tree/file_tree.hpp"
#include "frame_host.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/state/split_layout.hpp"

namespace vantorel::testing {

// Makes the folder `folder_name` holding `files` (each with one line of text) and opens the window on it.
inline void open_project_window(FrameHost& host, const std::string& folder_name,
                                std::initializer_list<const char*> files) {
    const std::filesystem::path folder = host.base.root() / folder_name;
    std::filesystem::create_directories(folder);
    for (const char* file : files) testing_support::write_file(folder / file, "text\n");
    host.set([&](shell::RootView& v) {
        v.font_size = 15;
        v.input_focused = false;
        v.set_split_layout(vantorel_core::SplitLayout::Single);
        v.ensure_pane_slots();
        v.pane_roots[0] = folder.string();
        v.project_root = folder.string();
        v.file_tree = file_tree::scan_project(v.project_root, shell::kProjectScanLimit);
        v.left_panel_open = true;
        v.side_panel_open = true;
        v.side_panel_tab = 0;
        v.health->store(account::HealthStatus{48, 2.0f, 2, true, true, true});
    });
}

}  // namespace vantorel::testing
