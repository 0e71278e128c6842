#include "engine/session_fork.hpp"

#include "state/root_view.hpp"

namespace vantorel::engine {

void fork_session(shell::RootView& view) {
    view.save_state();
    view.new_session();
    view.save_state();
}

}  // namespace vantorel::engine
