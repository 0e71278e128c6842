#pragma once
// The project tree's inline name field: what may be typed into it, and what Enter does with the name.

#include <string_view>

namespace platform::ui {
template <class T>
class Context;
}

namespace vantorel::shell {

class RootView;
struct RenameField;

// Whether a typed text may go into a file name: none of its characters is a control character (below 32 or
// from 127 to 159) or one of " * / : < > ? \ |.
bool is_allowed_in_file_name(std::string_view text);

// Enter in the field (which the caller has already closed): the trimmed name is checked, the new file is
// created or the entry renamed inside the project folder, the project scanned again, and the outcome shown as
// a notice. Nothing that exists is ever replaced.
void commit_rename_field(RootView& view, const RenameField& field, platform::ui::Context<RootView>& cx);

}  // namespace vantorel::shell
