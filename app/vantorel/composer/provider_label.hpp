#pragma once
// The Claude and Codex chips that switch a pane between the built-in agent and a command-line agent. The
// composer's toolbar shows them for the active pane, the agent pane's header for its own pane.

#include <cstddef>
#include <string>

#include "listeners/listener_frame.hpp"
#include "platform/ui/element.hpp"
#include "state/pane_agent.hpp"

namespace vantorel::composer {

// The chip's label: "composer.agent_installing" while an installation of the agent started for this pane runs,
// the name alone while the agent's executable is found, else "composer.agent_install", in the window's language. The executable is looked
// for afresh on every call.
std::string provider_label_text(const shell::RootView& view, std::size_t pane, shell::PaneAgent kind);

// Whether the chip keeps its whole label, or gives way in a narrow row down to the label's first character.
enum class LabelFit { Whole, ShrinkToFirstGlyph };

// The chip for `kind` (Claude or Codex) of pane `pane`, with the element id (`id_name`, pane): filled
// with the agent's brand colour while the pane runs that agent, lettered in it otherwise. A click makes
// the pane active and switches it to the agent, or back to the built-in agent when it already runs it.
platform::ui::Div render_provider_label(const shell::RootView& view, const handlers::RootContext& cx,
                                        std::size_t pane, shell::PaneAgent kind, std::string id_name,
                                        LabelFit fit = LabelFit::Whole);

}  // namespace vantorel::composer
