#include <mutex>
#include <string>
#include <system_error>

#include "account_client/token_store.hpp"
#include "handlers/follow_ups.hpp"
#include "handlers/settings_handlers.hpp"
#include "platform/process/outcome.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/log/log.hpp"

namespace vantorel::handlers {

void sign_out(RootView& view) {
    const std::filesystem::path& path = view.account.account_path;
    std::error_code failure;
    std::filesystem::remove(path, failure);
    // A file that is already gone counts as deleted. Any other failure leaves the tokens on disk, where the
    // next window would find them again, so the window does not pretend to be signed out.
    if (failure && failure != std::errc::no_such_file_or_directory) {
        const std::string reason = platform::process::system_error(failure.value()).message;
        vantorel_core::log::warn("vantorel", "계정 파일 삭제 실패 {}: {}", path.string(), reason);
        show_toast_text(
            view, vantorel_core::i18n_lookup_with(view.language, "toast.account_delete_failed", reason));
        return;
    }
    account_client::clear_stored_cache(view.account);
    view.signed_in = false;
    std::lock_guard lock(view.signin_status->mutex);
    view.signin_status->state = account_client::SignInState{};
}

}  // namespace vantorel::handlers
