/*
 * Parses CSS text into the ElementStyle record, with the number, colour and keyword readers that
 * this needs. parse_declarations cuts a list at its semicolons and passes the pieces in order to
 * apply_declaration, which writes them into the record, so a later declaration replaces an earlier
 * one. What depends on the whole list, a px line height and an auto margin, waits in Pending and
 * is settled after the loop. What an unreadable value does depends on the property: some keep the
 * earlier value, others fall back to a default.
 */
#include "quilldash/css.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>
#include <vector>

#include "vantorel_core/text/text.hpp"
#include "words.hpp"

namespace quilldash {

namespace layout = platform::layout;
using vantorel_core::trim;
using vantorel_core::trim_end;

namespace {

// ASCII only, so unlike the library's isdigit it does not depend on how a negative char is passed.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether the whole text follows the number grammar (sign, digits with an optional fraction, exponent).
bool is_number_text(std::string_view text) {
    // Each part of the grammar moves `at` forward over what it accepts; the text is a number only
    // if that reaches the end.
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    std::size_t int_digits = 0;
    while (at < text.size() && is_digit(text[at])) ++at, ++int_digits;
    std::size_t frac_digits = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && is_digit(text[at])) ++at, ++frac_digits;
    }
    // One side of the point may be empty, so ".5" and "5." pass, but "." and "+" do not.
    if (int_digits + frac_digits == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        std::size_t exp_digits = 0;
        while (at < text.size() && is_digit(text[at])) ++at, ++exp_digits;
        // An "e" must be followed by digits, which also turns away a unit such as in "2em".
        if (exp_digits == 0) return false;
    }
    // Anything left over fails the text, so "12px" or "12 " must be stripped by the caller first.
    return at == text.size();
}

locale_t c_locale() {
    // Made once, on the first call, and kept until the program ends, as later conversions go on
    // using it.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Drops every "px" at the end, so "12pxpx" gives "12". The unit must be in lower case and stand at
// the very end; a bare "px" leaves an empty text, which is no number.
std::string_view strip_trailing_px(std::string_view text) {
    while (text.size() >= 2 && text.substr(text.size() - 2) == "px") text.remove_suffix(2);
    return text;
}

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The trim comes after the strip so that "12 px" is read as 12.
std::optional<float> px_number(std::string_view text) { return parse_css_number(trim(strip_trailing_px(text))); }

bool is_numeric_token(std::string_view token) { return parse_css_number(strip_trailing_px(token)).has_value(); }

// A percentage becomes a fraction, "50%" giving 0.5. Words such as "auto" give nullopt, and the
// callers then keep the size set before.
std::optional<StyleLength> size_value(std::string_view text) {
    if (!text.empty() && text.back() == '%') {
        if (auto n = parse_css_number(trim(text.substr(0, text.size() - 1)))) return StyleLength::fraction(*n / 100);
    }
    if (auto n = px_number(text)) return StyleLength::px(*n);
    return std::nullopt;
}

// Unlike size_value this gives a length for any text: what cannot be read becomes 0 px, so a bad
// token still holds its place in the shorthand.
StyleLength margin_value(std::string_view text) {
    if (text == "auto") return StyleLength::automatic();
    if (!text.empty() && text.back() == '%') {
        if (auto n = parse_css_number(text.substr(0, text.size() - 1))) return StyleLength::fraction(*n / 100);
    }
    if (auto n = parse_css_number(strip_trailing_px(text))) return StyleLength::px(*n);
    return StyleLength::px(0);
}

// The CSS shorthand order of one to four values: top, right, bottom, left.
void assign_shorthand(Sides& sides, const std::vector<StyleLength>& values) {
    // Sides is filled in the order left, right, top, bottom. For "1px 2px 3px 4px" the left side
    // therefore takes values[3], 4 px, and the top values[0], 1 px.
    switch (values.size()) {
    case 1: sides = {values[0], values[0], values[0], values[0]}; break;
    case 2: sides = {values[1], values[1], values[0], values[0]}; break;
    case 3: sides = {values[1], values[1], values[0], values[2]}; break;
    case 4: sides = {values[3], values[1], values[0], values[2]}; break;
    // No values, or more than four, set all sides to zero and so undo an earlier shorthand.
    default: sides = {StyleLength::px(0), StyleLength::px(0), StyleLength::px(0), StyleLength::px(0)}; break;
    }
}

// A word that is not known gives Start, so the result holds a value in every case.
std::optional<layout::JustifyContent> justify_keyword(std::string_view value) {
    if (value == "end" || value == "flex-end") return layout::JustifyContent::End;
    if (value == "center") return layout::JustifyContent::Center;
    if (value == "space-between") return layout::JustifyContent::SpaceBetween;
    if (value == "space-evenly") return layout::JustifyContent::SpaceEvenly;
    if (value == "space-around") return layout::JustifyContent::SpaceAround;
    return layout::JustifyContent::Start;
}

// The text between the first "(" and the last ")" after it (or the end of the text).
std::string_view function_arguments(std::string_view text, std::size_t open) {
    // `open` must be the index of a "(" in the text. A missing ")" is tolerated: "rgb(1,2,3" still
    // yields "1,2,3".
    const std::size_t close = text.rfind(')');
    if (close == std::string_view::npos || close < open) return text.substr(open + 1);
    return text.substr(open + 1, close - open - 1);
}

// Empty pieces are kept, so "a;;b" gives three pieces and a piece's index tells its position; an
// empty text gives one empty piece. The pieces are views into `text`.
std::vector<std::string_view> split_at(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// The arguments of a functional colour whose lower-cased name begins with `prefix`.
std::optional<std::string_view> colour_function_arguments(std::string_view text, std::string_view prefix) {
    // The name is everything before the first "(", so the function has to open the text: "1px
    // solid rgb(1,2,3)" does not match. Being a prefix test, "rgb" also accepts "rgba".
    const std::size_t open = text.find('(');
    if (open == std::string_view::npos) return std::nullopt;
    const std::string name = vantorel_core::to_lower(trim_end(text.substr(0, open)));
    if (name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    return function_arguments(text, open);
}

// Gives -1 for a character that is no hex digit.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<Rgb> hex_colour(std::string_view text) {
    // The first word that starts with "#" decides, which lets a whole border value such as "1px
    // solid #3a3d44" be passed in. If that word is malformed, later ones are not tried.
    for (std::string_view token : detail::split_words(text)) {
        if (token.front() != '#') continue;
        while (!token.empty() && token.front() == '#') token.remove_prefix(1);
        std::uint8_t channels[3];
        if (token.size() == 3) {
            for (int i = 0; i < 3; ++i) {
                const int d = hex_digit(token[i]);
                if (d < 0) return std::nullopt;
                // Multiplying by 17 doubles the digit: "a" is 10 and gives 170, the same as "aa".
                channels[i] = static_cast<std::uint8_t>(d * 17);
            }
        } else if (token.size() == 6) {
            for (int i = 0; i < 3; ++i) {
                const int hi = hex_digit(token[2 * i]), lo = hex_digit(token[2 * i + 1]);
                if (hi < 0 || lo < 0) return std::nullopt;
                // For "3a" this is 3 * 16 + 10 = 58.
                channels[i] = static_cast<std::uint8_t>(hi * 16 + lo);
            }
        } else {
            // Only three or six digits count; the forms with an alpha digit give no colour.
            return std::nullopt;
        }
        return Rgb{channels[0], channels[1], channels[2]};
    }
    return std::nullopt;
}

// Compares the whole text, which must already be in lower case, so a name among other words is not
// found.
std::optional<Rgb> named_colour(std::string_view lower) {
    struct Named {
        std::string_view name;
        Rgb colour;
    };
    static constexpr Named names[] = {
        {"red", {255, 0, 0}},       {"blue", {0, 0, 255}},      {"gray", {128, 128, 128}},
        {"grey", {128, 128, 128}},  {"white", {255, 255, 255}}, {"black", {0, 0, 0}},
        {"green", {0, 128, 0}},     {"yellow", {255, 255, 0}},  {"orange", {255, 165, 0}},
        {"silver", {192, 192, 192}},
    };
    for (const Named& named : names)
        if (named.name == lower) return named.colour;
    return std::nullopt;
}

// "bold", "bolder", or an unsigned 32-bit integer of 600 and more.
bool is_bold_weight(std::string_view value) {
    if (value == "bold" || value == "bolder") return true;
    if (!value.empty() && value.front() == '+') value.remove_prefix(1);
    if (value.empty()) return false;
    std::uint64_t number = 0;
    for (char c : value) {
        // A sign other than the one "+" dropped above, a point or a space ends here, so "700.0" is
        // not bold.
        if (!is_digit(c)) return false;
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit, so `number` never gets near the 64-bit limit, however long the
        // text is.
        if (number > std::numeric_limits<std::uint32_t>::max()) return false;
    }
    return number >= 600;
}

// The leading numbers are x, y and blur, and missing ones stay 0. For "2px 4px 8px #000" they are
// 2, 4 and 8, and the colour word ends the loop.
BoxShadow parse_shadow(std::string_view value) {
    BoxShadow shadow;
    float offsets[3] = {0, 0, 0};
    std::size_t count = 0;
    for (std::string_view token : detail::split_words(value)) {
        if (!is_numeric_token(token)) break;
        // A fourth number, the spread, is passed over. The dereference relies on is_numeric_token
        // having accepted the same token.
        if (count < 3) offsets[count] = *parse_css_number(strip_trailing_px(token));
        ++count;
    }
    shadow.x = offsets[0];
    shadow.y = offsets[1];
    shadow.blur = offsets[2];
    // The colour is cut out from where it starts, because parse_color accepts a functional colour
    // only at the start of its text. "rgb" also finds "rgba".
    std::size_t colour_at = value.find("rgb");
    if (colour_at == std::string_view::npos) colour_at = value.find('#');
    if (colour_at == std::string_view::npos) {
        // Without "rgb" or "#" in the value the shadow is black at 0.4.
        shadow.color = Rgb{0, 0, 0};
        shadow.alpha = 0.4f;
        return shadow;
    }
    const std::string_view colour_text = value.substr(colour_at);
    shadow.color = parse_color(colour_text).value_or(Rgb{0, 0, 0});
    // A colour that carries no alpha of its own also gets 0.4.
    shadow.alpha = parse_rgba_alpha(colour_text).value_or(0.4f);
    return shadow;
}

// What one declaration list remembers beside the record until the final adjustments.
struct Pending {
    // Set only by a width that could be read; it keeps an auto margin from replacing that width.
    bool width_set = false;
    // Whether the last "margin" shorthand had "auto" on the left or right.
    bool margin_auto = false;
    // Kept in pixels, since the font size it must be divided by may still change further on in the
    // list.
    std::optional<float> px_line_height;
};

// Returns the field for the side and points `width` at the matching entry of border_width, so that
// both can be set together. For any other name it returns null and leaves `width` alone.
std::optional<BorderSide>* border_side_field(ElementStyle& style, std::string_view name, StyleLength*& width) {
    if (name == "border-top") return width = &style.border_width.top, &style.border_top;
    if (name == "border-right") return width = &style.border_width.right, &style.border_right;
    if (name == "border-bottom") return width = &style.border_width.bottom, &style.border_bottom;
    if (name == "border-left") return width = &style.border_width.left, &style.border_left;
    return nullptr;
}

// The lines a "text-decoration" value names; "none", or a value naming no line, draws none.
TextLines text_lines_value(std::string_view value) {
    TextLines lines;
    const std::string lower = vantorel_core::to_lower(value);
    for (std::string_view word : detail::split_words(lower)) {
        if (word == "underline") lines.underline = true;
        else if (word == "overline") lines.overline = true;
        else if (word == "line-through") lines.line_through = true;
        else if (word == "none") return {};
    }
    return lines;
}

// Expects name and value already trimmed, and names in lower case. A name that matches no branch,
// the border sides included, changes nothing.
void apply_declaration(ElementStyle& style, Pending& pending, std::string_view name, std::string_view value) {
    if (name == "text-decoration" || name == "text-decoration-line") {
        style.text_lines = text_lines_value(value);
    } else if (name == "display") {
        // Other values leave the record alone, so a later "display:block" undoes neither the flex
        // display nor the hiding.
        if (value == "flex") style.display = layout::Display::Flex;
        else if (value == "none") style.hidden = true;
    } else if (name == "width") {
        // The comma makes both assignments depend on the test: an unreadable width must not count
        // as set.
        if (auto v = size_value(value)) style.width = *v, pending.width_set = true;
    } else if (name == "height") {
        if (auto v = size_value(value)) style.height = *v;
    } else if (name == "min-width") {
        if (auto v = size_value(value)) style.min_width = *v;
    } else if (name == "max-width") {
        if (auto v = size_value(value)) style.max_width = *v;
    } else if (name == "min-height") {
        // The height limits take pixels only; a percentage is not a number to px_number and leaves
        // them unchanged.
        if (auto v = px_number(value)) style.min_height = StyleLength::px(*v);
    } else if (name == "max-height") {
        if (auto v = px_number(value)) style.max_height = StyleLength::px(*v);
    } else if (name == "margin") {
        const std::vector<std::string_view> tokens = detail::split_words(value);
        std::vector<StyleLength> values;
        // With more than four tokens the list stays empty, and assign_shorthand then sets all
        // margins to zero.
        if (tokens.size() <= 4)
            for (std::string_view token : tokens) values.push_back(margin_value(token));
        assign_shorthand(style.margin, values);
        // Picks the tokens that stand for the left and right sides. In "0 auto" and "0 auto 8px"
        // that is tokens[1], and with four tokens it is the second and the last.
        switch (tokens.size()) {
        case 1: pending.margin_auto = tokens[0] == "auto"; break;
        case 2:
        case 3: pending.margin_auto = tokens[1] == "auto"; break;
        case 4: pending.margin_auto = tokens[1] == "auto" || tokens[3] == "auto"; break;
        default: pending.margin_auto = false; break;
        }
    } else if (name == "margin-top") {
        style.margin.top = margin_value(value);
    } else if (name == "margin-right") {
        style.margin.right = margin_value(value);
    } else if (name == "margin-bottom") {
        style.margin.bottom = margin_value(value);
    } else if (name == "margin-left") {
        style.margin.left = margin_value(value);
    } else if (name == "padding") {
        std::vector<StyleLength> values;
        // Tokens that are not numbers are left out before the sides are assigned, so the ones that
        // remain decide which shorthand form applies.
        for (std::string_view token : detail::split_words(value))
            if (auto n = parse_css_number(strip_trailing_px(token))) values.push_back(StyleLength::px(*n));
        assign_shorthand(style.padding, values);
    } else if (name == "padding-top") {
        if (auto v = px_number(value)) style.padding.top = StyleLength::px(*v);
    } else if (name == "padding-right") {
        if (auto v = px_number(value)) style.padding.right = StyleLength::px(*v);
    } else if (name == "padding-bottom") {
        if (auto v = px_number(value)) style.padding.bottom = StyleLength::px(*v);
    } else if (name == "padding-left") {
        if (auto v = px_number(value)) style.padding.left = StyleLength::px(*v);
    } else if (name == "gap") {
        if (auto v = px_number(value)) style.column_gap = style.row_gap = StyleLength::px(*v);
    } else if (name == "flex") {
        // Read as one number: "1" gives a grow factor of 1, while a longer form such as "1 1 0" is
        // no number and gives 0. The basis is 0 in either case, so the space is shared by factor
        // and not by content size.
        style.flex_grow = parse_css_number(value).value_or(0.0f);
        style.flex_basis = StyleLength::px(0);
    } else if (name == "flex-grow") {
        style.flex_grow = parse_css_number(value).value_or(0.0f);
    } else if (name == "flex-wrap") {
        // Any word other than the two tested turns wrapping on.
        style.flex_wrap = value == "nowrap"         ? layout::FlexWrap::NoWrap
                          : value == "wrap-reverse" ? layout::FlexWrap::WrapReverse
                                                    : layout::FlexWrap::Wrap;
    } else if (name == "flex-direction") {
        // Naming a direction makes the element a flex container even without "display:flex". Only
        // "column" gives a column.
        style.display = layout::Display::Flex;
        style.flex_direction = value == "column" ? layout::FlexDirection::Column : layout::FlexDirection::Row;
    } else if (name == "justify-content") {
        style.justify_content = justify_keyword(value);
    } else if (name == "align-items") {
        style.align_items = parse_align_keyword(value);
    } else if (name == "align-self") {
        style.align_self = parse_align_keyword(value);
    } else if (name == "text-align") {
        // Sets both axes, because which of them runs horizontally depends on the flex direction.
        // It therefore also replaces an earlier "justify-content" or "align-items".
        if (value == "right" || value == "end") {
            style.justify_content = layout::JustifyContent::End;
            style.align_items = layout::AlignItems::End;
        } else if (value == "center") {
            style.justify_content = layout::JustifyContent::Center;
            style.align_items = layout::AlignItems::Center;
        } else {
            style.justify_content = layout::JustifyContent::Start;
            style.align_items = layout::AlignItems::Start;
        }
    } else if (name == "color") {
        // A text without a colour, "transparent" included, keeps the color inherited or set
        // before.
        if (auto c = parse_color(value)) style.color = *c;
    } else if (name == "background" || name == "background-color") {
        if (auto c = parse_color(value)) style.background = *c;
        if (auto a = parse_rgba_alpha(value)) style.background_alpha = *a;
    } else if (name == "opacity") {
        if (auto v = parse_css_number(value)) style.opacity = std::clamp(*v, 0.0f, 1.0f);
    } else if (name == "border") {
        // Only the colour is taken from the value; the width becomes 1 px on all sides. Without a
        // readable colour the whole declaration is ignored.
        if (auto c = parse_color(value)) {
            style.border_color = *c;
            style.border_width = {StyleLength::px(1), StyleLength::px(1), StyleLength::px(1), StyleLength::px(1)};
        }
    } else if (name == "border-radius") {
        if (auto v = px_number(value)) style.border_radius = *v;
    } else if (name == "box-shadow") {
        if (value != "none") style.box_shadow = parse_shadow(value);
    } else if (name == "font-size") {
        if (auto v = px_number(value)) style.font_size = *v;
    } else if (name == "font-weight") {
        style.bold = is_bold_weight(value);
    } else if (name == "line-height") {
        // Tried before the plain number, as "24px" is a length to be turned into a multiplier
        // later, while "1.5" is the multiplier itself.
        if (value.size() >= 2 && ends_with(value, "px")) {
            if (auto n = parse_css_number(trim(value.substr(0, value.size() - 2)))) {
                pending.px_line_height = *n;
                return;
            }
        }
        // The lower limit keeps lines from collapsing to no height or a negative one.
        if (auto n = parse_css_number(value)) style.line_height = std::max(*n, 0.1f);
    } else {
        StyleLength* width = nullptr;
        if (std::optional<BorderSide>* side = border_side_field(style, name, width)) {
            auto colour = parse_color(value);
            // A side needs a readable colour; without one neither the side nor its width changes.
            if (!colour) return;
            float side_width = 1;
            // The first number in the value is the width, and 1 stands in if there is none. "3px
            // solid #3a3d44" gives a width of 3 and the colour (58, 61, 68).
            for (std::string_view token : detail::split_words(value)) {
                if (auto n = parse_css_number(strip_trailing_px(token))) {
                    side_width = *n;
                    break;
                }
            }
            *side = BorderSide{side_width, *colour};
            *width = StyleLength::px(side_width);
        }
    }
}

}  // namespace

// The grammar is checked first because strtof also takes "inf", "nan", hex numbers and leading
// white space, and stops quietly at trailing text. A number too large for a float, such as "1e99",
// gives infinity and not nullopt.
std::optional<float> parse_css_number(std::string_view text) {
    if (!is_number_text(text)) return std::nullopt;
    // strtof_l needs a terminated string, which a view does not promise.
    const std::string copy(text);
    // In the C locale, so the decimal point is "." whatever the program's locale is.
    return strtof_l(copy.c_str(), nullptr, c_locale());
}

// Tries the functional form, then the names, then a hex word. "transparent" gives nullopt, just
// like a text that holds no colour.
std::optional<Rgb> parse_color(std::string_view text) {
    text = trim(text);
    if (auto arguments = colour_function_arguments(text, "rgb")) {
        std::vector<std::uint8_t> channels;
        for (std::string_view piece : split_at(*arguments, ',')) {
            auto n = parse_css_number(trim(piece));
            // Pieces that are no numbers, percentages among them, are skipped and do not count as
            // channels.
            if (!n) continue;
            // The clamp has to come before the cast, as converting a float beyond the range of int
            // is undefined. 300 gives 255, -5 gives 0, and 12.9 is cut to 12.
            channels.push_back(static_cast<std::uint8_t>(static_cast<int>(std::clamp(*n, 0.0f, 255.0f))));
        }
        // The alpha of an "rgba" colour was pushed as a fourth channel and is ignored here.
        if (channels.size() >= 3) return Rgb{channels[0], channels[1], channels[2]};
    }
    const std::string lower = vantorel_core::to_lower(text);
    if (lower == "transparent") return std::nullopt;
    if (auto named = named_colour(lower)) return named;
    return hex_colour(text);
}

// Needs the name "rgba", so a plain "rgb" gives nullopt even with four arguments. The alpha is
// taken by position, and "rgba(0,0,0,.25)" gives 0.25; a percentage is not read.
std::optional<float> parse_rgba_alpha(std::string_view text) {
    text = trim(text);
    auto arguments = colour_function_arguments(text, "rgba");
    if (!arguments) return std::nullopt;
    const std::vector<std::string_view> pieces = split_at(*arguments, ',');
    if (pieces.size() < 4) return std::nullopt;
    auto n = parse_css_number(trim(pieces[3]));
    if (!n) return std::nullopt;
    return std::clamp(*n, 0.0f, 1.0f);
}

// "stretch" and any unknown word share the last return.
layout::AlignItems parse_align_keyword(std::string_view text) {
    if (text == "start" || text == "flex-start") return layout::AlignItems::Start;
    if (text == "end" || text == "flex-end") return layout::AlignItems::End;
    if (text == "center") return layout::AlignItems::Center;
    if (text == "baseline") return layout::AlignItems::Baseline;
    return layout::AlignItems::Stretch;
}

// The inherited color and font size stand until a declaration replaces them; the other fields
// start from the defaults of ElementStyle. Any semicolon splits, even one inside quotes or
// brackets.
ElementStyle parse_declarations(std::string_view declarations, Rgb inherited_color, float inherited_font_size) {
    ElementStyle style;
    style.color = inherited_color;
    style.font_size = inherited_font_size;
    Pending pending;
    for (std::string_view piece : split_at(declarations, ';')) {
        // Only the first colon parts name and value, so a value may contain more of them.
        const std::size_t colon = piece.find(':');
        if (colon == std::string_view::npos) continue;
        apply_declaration(style, pending, trim(piece.substr(0, colon)), trim(piece.substr(colon + 1)));
    }
    // Has to wait for the end of the list: in "line-height:24px; font-size:16px" the size comes
    // second, and the ratio is 24 / 16 = 1.5.
    if (pending.px_line_height) {
        const float ratio = *pending.px_line_height / style.font_size;
        // A zero font size gives no usable ratio (0/0); it takes the smallest multiplier like any tiny one.
        style.line_height = ratio >= 0.1f ? ratio : 0.1f;
    }
    // Also has to wait, because "width" may stand before or after "margin". With auto side margins
    // and no width, the box takes the full width.
    if (pending.margin_auto && !pending.width_set) style.width = StyleLength::fraction(1.0f);
    return style;
}

}  // namespace quilldash
