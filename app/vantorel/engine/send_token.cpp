#include "engine/send_token.hpp"

#include <memory>
#include <utility>

#include "engine/prompt_submit.hpp"
#include "engine/slash_commands.hpp"
#include "state/window_services.hpp"
#include "vantorel_core/log/log.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel::engine {

namespace {

using shell::RootView;
using Use = RootView::TokenRefresh::Use;
using RefreshSlot = shell::SharedSlot<std::optional<account_client::AccessToken>>;

// Update steps (50 ms each): the reason is read to its end (6 s).
constexpr std::uint32_t kNoAnswerToastFrames = 120;

std::int64_t wall_clock_ms(const shell::WindowServices& services) {
    return services.now_millis ? services.now_millis() : account_client::now_millis();
}

// A sign-in finished earlier in this window must not sign it in again from the record the service just
// refused: the sign-in screen starts afresh.
void show_sign_in(RootView& view) {
    view.signed_in = false;
    std::lock_guard lock(view.signin_status->mutex);
    view.signin_status->state = account_client::SignInState{};
}

// Whether the draft the refresh was started for is still the one to send: the same pane, the same text.
bool still_wanted(const RootView& view, const RootView::TokenRefresh& refresh) {
    if (view.active_pane != refresh.pane) return false;
    return refresh.use == Use::Compact || vantorel_core::trim(view.input) == refresh.text;
}

}  // namespace

std::optional<std::string> window_access_token(RootView& view, Use use, std::size_t pane, std::string_view text) {
    if (view.account.base_url.empty()) return std::string();
    // The sign-in screen is shown: nothing is sent, and no refresh goes out with the token just refused.
    if (!view.signed_in) return std::nullopt;
    const shell::WindowServices& services = shell::installed_window_services();
    // A refresh already on its way answers this ask too (a second one would send the same refresh token);
    // the latest ask is the one it serves, so an Enter pressed again while it runs is kept.
    if (view.token_refresh) {
        view.token_refresh->use = use;
        view.token_refresh->pane = pane;
        view.token_refresh->text = std::string(text);
        return std::nullopt;
    }
    const std::int64_t now = wall_clock_ms(services);
    const account_client::HeldToken held = services.held_access_token
                                               ? services.held_access_token(view.account, now)
                                               : account_client::held_access_token(view.account, now);
    switch (held.state) {
        case account_client::HeldState::Valid:
            return held.token;
        case account_client::HeldState::None:
            view.signed_in = false;
            return std::nullopt;
        case account_client::HeldState::Due:
            break;
    }
    auto result = std::make_shared<RefreshSlot>();
    view.token_refresh = RootView::TokenRefresh{use, pane, std::string(text), result};
    // The client is copied with its shared cache: the record the worker saves is the one the window reads next.
    auto refresh = [client = view.account, now, result, ask = services.access_token] {
        account_client::AccessToken answer = ask ? ask(client, now) : account_client::access_token(client, now);
        result->store(std::move(answer));
    };
    if (services.start_thread)
        services.start_thread(std::move(refresh));
    else
        refresh();
    take_token_refresh(view);
    return std::nullopt;
}

bool take_token_refresh(RootView& view) {
    if (!view.token_refresh) return false;
    std::optional<account_client::AccessToken> answer = view.token_refresh->result->load();
    if (!answer) return false;
    const RootView::TokenRefresh refresh = std::move(*view.token_refresh);
    view.token_refresh.reset();
    switch (answer->outcome) {
        case account_client::TokenOutcome::Token:
            if (!still_wanted(view, refresh)) break;
            if (refresh.use == Use::Send)
                submit_prompt_with_token(view, std::move(answer->token));
            else
                start_compaction_with_token(view, std::move(answer->token));
            break;
        case account_client::TokenOutcome::ServiceFailed:
            vantorel_core::log::warn("vantorel", "토큰 갱신 실패 — 로그인 유지: {}", answer->reason);
            view.toast = vantorel_core::i18n_lookup_with(view.language, "toast.account_no_answer", answer->reason);
            view.toast_frames = kNoAnswerToastFrames;
            break;
        case account_client::TokenOutcome::Refused:
            vantorel_core::log::info("vantorel", "토큰 갱신 거부 — 다시 로그인 필요: {}", answer->reason);
            show_sign_in(view);
            break;
        case account_client::TokenOutcome::NoAccount:
            show_sign_in(view);
            break;
        case account_client::TokenOutcome::Stopped:  // the window's refresh has no stop of its own
            break;
    }
    return true;
}

}  // namespace vantorel::engine
