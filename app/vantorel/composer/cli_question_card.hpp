#pragma once
// A command-line agent's questions in the composer: one block per question with its options (one choice
// per question), a hint for free-text questions, Deny to dismiss them and, for two questions or more, Send
// once every question with options has a choice.

#include "platform/ui/element.hpp"
#include "platform/ui/entity.hpp"

namespace vantorel::shell {
class RootView;
}

namespace vantorel::composer {

// The card of the active pane's pending question; an empty element when none waits.
platform::ui::Div render_cli_question_card(const shell::RootView& view,
                                           const platform::ui::Context<shell::RootView>& cx);

}  // namespace vantorel::composer
