#pragma once
// The on/off switch of the settings tabs: a pill-shaped track whose knob sits at its end when on and at its
// start when off. The track carries the element id and the click listener.

#include <cstddef>
#include <string_view>

#include "listeners/listener_frame.hpp"
#include "platform/ui/element.hpp"
#include "platform/ui/geometry.hpp"

namespace vantorel::settings {

// `on_color` fills the track when the switch is on; an off track takes theme colour 4.
platform::ui::Div settings_switch(platform::ui::ElementId id, bool on, platform::ui::Color on_color,
                                  handlers::FrameCallback<platform::ui::ClickEvent> on_click);

// How a settings row shares its width when both parts do not fit.
enum class RowGivesWay { Label, Control };

// A row of a settings tab: the label on the left, the control on the right. By default the label is cut
// short where the control needs the room; with `RowGivesWay::Control` the label stays whole (a version
// number) and the control's own texts give way.
platform::ui::Div settings_row(std::string_view label, platform::ui::Element control,
                               RowGivesWay gives_way = RowGivesWay::Label);

// A text of `size_rem` in theme colour `color`.
platform::ui::Div settings_text(std::string_view text, float size_rem, std::size_t color);

}  // namespace vantorel::settings
