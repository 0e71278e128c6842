#pragma once
// The project tree's inline name field: what Enter does with the name (what may be typed into it is
// `vantorel_core::is_allowed_in_file_name`).

namespace platform::ui {
template <class T>
class Context;
}

namespace vantorel_core {
struct RenameField;
}

namespace vantorel::shell {

using vantorel_core::RenameField;

class RootView;

// Enter in the field (which the caller has already closed): the trimmed name is checked, the new file is
// created or the entry renamed inside the project folder, the project scanned again, and the outcome shown as
// a notice. Nothing that exists is ever replaced.
void commit_rename_field(RootView& view, const RenameField& field, platform::ui::Context<RootView>& cx);

}  // namespace vantorel::shell
