/*
 * Draws the card for the questions a command-line agent puts to the user, with a block for each
 * question and a footer to refuse or send. The choices are not kept here: a click on an option
 * goes to a handler, and the next drawing reads the chosen label back from the view's answer list
 * for that pane. The same question index serves the element ids, the answer lookup and the
 * handler, so it must mean the same position in all three. Sending from the card becomes possible
 * once every question with options has a choice.
 */
#include "composer/cli_question_card.hpp"

#include <string>
#include <string_view>

#include "handlers/composer_handlers.hpp"
#include "listeners/listener_frame.hpp"
#include "handlers/pane_busy.hpp"
#include "state/root_view.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "widgets/answer_buttons.hpp"

namespace vantorel::composer {

namespace slot = frame::slot;

namespace {

namespace ui = platform::ui;
using frame::theme_color;
using handlers::Redraw;
using handlers::RootContext;
using shell::RootView;

// A fixed width for the column of the mark, so that the option texts line up whether the mark is
// filled or hollow.
constexpr float kMarkWidthPx = 18.0f;
// The opacity of the send button while a choice is still missing.
constexpr float kInertOpacity = 0.4f;


// Gives null when the pane or the question has no slot in the answer list, and a pointer to an
// empty optional when the slot exists but nothing is chosen. Callers must tell the two apart
// before they dereference. The pointer leads into the view's own storage, so use it only while
// drawing.
const std::optional<std::string>* choice_of(const RootView& view, std::size_t pane, std::size_t question) {
    if (pane >= view.pane_question_answers.size() || question >= view.pane_question_answers[pane].size())
        return nullptr;
    return &view.pane_question_answers[pane][question];
}

// Folds both cases of choice_of, no slot and an empty slot, into false.
bool has_choice(const RootView& view, std::size_t pane, std::size_t question) {
    const std::optional<std::string>* choice = choice_of(view, pane, question);
    return choice != nullptr && choice->has_value();
}

// Free-text questions are answered through the composer's send, so only questions with options must
// have a choice before the card can be sent.
bool ready_to_submit(const RootView& view, std::size_t pane, const agent::BridgeEvent::Question& card) {
    // Take three questions with 2, 0 and 3 options and a choice for the first only: the first
    // passes, the second is skipped for having no options, and the third returns false. A card
    // with free-text questions alone is ready at once.
    for (std::size_t q = 0; q < card.questions.size(); ++q) {
        if (!card.questions[q].options.empty() && !has_choice(view, pane, q))
            return false;
    }
    return true;
}

ui::Div option_row(const RootView& view, std::size_t pane, std::size_t q, std::size_t o,
                   const agent::AskOption& option, const RootContext& cx) {
    const std::optional<std::string>* choice = choice_of(view, pane, q);
    // The tests run from the outside in: slot present, choice made, label equal. A choice is kept
    // as its label and not as an index, so two options of one question with the same label would
    // both be marked.
    const bool chosen = choice != nullptr && *choice && **choice == option.label;
    ui::Div text_column = ui::div().flex().flex_col().gap(ui::rems(0.25f)).child(
        ui::outside_text(option.label).text_size(ui::rems(0.75f)).font_weight(ui::FontWeight::Medium));
    if (!option.description.empty()) {
        text_column = std::move(text_column)
                          .child(ui::outside_text(option.description, vantorel_core::LineBreaks::Keep)
                                     .text_size(ui::rems(0.75f))
                                     .text_color(theme_color(slot::text_faint)));
    }
    // The id joins the question and option indices, for example "cli-question-option-1-0" for the
    // first option of the second question. The separator keeps pairs such as 1, 11 and 11, 1
    // apart.
    return ui::div()
        .id("cli-question-option-" + std::to_string(q) + "-" + std::to_string(o))
        .flex()
        .flex_row()
        .items_start()
        .gap(ui::rems(0.5f))
        .padding_x(ui::rems(0.5f))
        .padding_y(ui::rems(0.25f))
        .rounded(ui::rems(0.375f))
        .border(1.0f, theme_color(chosen ? slot::accent : slot::border))
        .bg(theme_color(chosen ? slot::hover : slot::selected))
        .text_color(theme_color(slot::text_secondary))
        .cursor(ui::Cursor::PointingHand)
        .hover({.background = theme_color(slot::hover), .text_color = theme_color(slot::text)})
        .child(ui::div()
                   .w(ui::px(kMarkWidthPx))
                   .flex_shrink(0)
                   .text_size(ui::rems(0.75f))
                   .text_color(theme_color(chosen ? slot::accent : slot::text_faint))
                   .child(ui::text(chosen ? "●" : "○")))
        .child(std::move(text_column))
        .on_click(handlers::listener<ui::ClickEvent>(
            cx, Redraw::Yes,
            [q, label = option.label](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext&) {
                // The label was copied into the listener because `option` refers to the card held
                // by the view, which may be replaced before the click comes.
                handlers::choose_question_option(v, q, label);
            }));
}

// Who waits for the answer; of several questions at once also which one this is and how many there are.
std::string waiting_line(const RootView& view, std::size_t pane) {
    std::string line = vantorel_core::i18n_lookup_with(view.language, "cli.question.waiting",
                                                       handlers::pane_agent_label(view, pane));
    if (pane >= view.pane_question_queue.size()) return line;
    const shell::CliQuestionQueue& queue = view.pane_question_queue[pane];
    // The shown question is held in pane_question and not in `waiting`, hence the extra 1; the
    // permission prompt needs none, as its shown request is still queued. With one answered and
    // two waiting, run is 4 and the position is built from 2 and 4.
    const std::size_t run = queue.answered + 1 + queue.waiting.size();
    if (run > 1)
        line += " · " + vantorel_core::i18n_lookup_with2(view.language, "cli.question.position",
                                                         std::to_string(queue.answered + 1), std::to_string(run));
    return line;
}

}  // namespace

ui::Div render_cli_question_card(const RootView& view, const ui::Context<RootView>& cx) {
    const std::size_t pane = view.active_pane;
    // Without a question the result is an empty element and not an absent one, so the caller can
    // place it unconditionally.
    if (pane >= view.pane_question.size() || !view.pane_question[pane])
        return ui::div();
    const agent::BridgeEvent::Question& card = *view.pane_question[pane];
    const vantorel_core::Language lang = view.language;
    const std::size_t count = card.questions.size();

    ui::Div questions = ui::div().flex().flex_col().gap(ui::rems(0.5f));
    // Each pass builds one block from heading, question text and answers. The builder calls
    // consume their element, so every added child is a move out of the variable and an assignment
    // back into it.
    for (std::size_t q = 0; q < count; ++q) {
        const agent::AskQuestion& question = card.questions[q];
        ui::Div heading = ui::div().flex().flex_row().items_center().gap(ui::rems(0.5f));
        if (!question.header.empty()) {
            heading = std::move(heading).child(ui::outside_text(question.header)
                                                   .text_size(ui::rems(0.75f))
                                                   .font_weight(ui::FontWeight::Semibold)
                                                   .text_color(theme_color(slot::accent)));
        }
        // The counter is within this card, such as "2/3" for the second of three questions. It is
        // separate from the position in waiting_line, which counts whole cards.
        heading = std::move(heading).child(ui::text(std::to_string(q + 1) + "/" + std::to_string(count))
                                               .text_size(ui::rems(0.75f))
                                               .text_color(theme_color(slot::text_faint)));
        ui::Div block = ui::div()
                            .flex()
                            .flex_col()
                            .gap(ui::rems(0.5f))
                            .child(std::move(heading))
                            .child(ui::outside_text(question.question, vantorel_core::LineBreaks::Keep)
                                       .text_size(ui::rems(0.875f))
                                       .font_weight(ui::FontWeight::Semibold)
                                       .text_color(theme_color(slot::text)));
        // A question without options gets a hint to answer below instead of a list of rows,
        // matching ready_to_submit, which does not wait for such a question.
        if (question.options.empty()) {
            block = std::move(block).child(
                ui::text(std::string(vantorel_core::i18n_lookup(lang, "cli.question.answer_below")))
                    .text_size(ui::rems(0.75f))
                    .text_color(theme_color(slot::text_faint)));
        } else {
            ui::Div options = ui::div().flex().flex_col().gap(ui::rems(0.25f));
            for (std::size_t o = 0; o < question.options.size(); ++o)
                options = std::move(options).child(option_row(view, pane, q, o, question.options[o], cx));
            block = std::move(block).child(std::move(options));
        }
        questions = std::move(questions).child(std::move(block));
    }

    ui::Div footer =
        ui::div()
            .flex()
            .flex_row()
            .items_center()
            .justify_between()
            .child(deny_answer_button("cli-question-dismiss", vantorel_core::i18n_lookup(lang, "perm.deny"))
                       .on_click(handlers::listener<ui::ClickEvent>(
                           cx, Redraw::Yes, [](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext&) {
                               // The flag tells the two ways of closing apart: true here for
                               // refusing, false from the send button.
                               v.close_cli_question(true);
                           })));
    // A card with a single question has no send button, only the refusing one in its footer. From
    // two questions on, the choices are gathered first and sent together.
    if (count >= 2) {
        ui::Div submit = accent_button_shape("cli-question-submit", vantorel_core::i18n_lookup(lang, "common.send"));
        // Checked anew on each drawing, and an option click asks for a redraw, so the button can
        // become live with the last missing choice.
        if (ready_to_submit(view, pane, card)) {
            submit = live_button(std::move(submit))
                         .on_click(handlers::listener<ui::ClickEvent>(
                             cx, Redraw::Yes, [](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext&) {
                                 v.close_cli_question(false);
                             }));
        } else {
            // Here the button gets no click listener at all; the dimming shows that it cannot be
            // used yet.
            submit = std::move(submit).opacity(kInertOpacity);
        }
        footer = std::move(footer).child(std::move(submit));
    }

    // The frame is put together last, since it takes over the finished questions and footer by
    // move; neither may be used afterwards.
    return ui::div()
        .flex()
        .flex_col()
        .gap(ui::rems(0.75f))
        .padding_x(ui::rems(0.75f))
        .padding_y(ui::rems(0.5f))
        .rounded(ui::rems(0.375f))
        .bg(theme_color(slot::selected))
        .border(1.0f, theme_color(slot::accent))
        .child(ui::div()
                   .flex()
                   .flex_row()
                   .items_center()
                   .justify_between()
                   .child(ui::text(std::string(vantorel_core::i18n_lookup(lang, "cli.question.title")))
                              .text_size(ui::rems(0.75f))
                              .font_weight(ui::FontWeight::Semibold)
                              .text_color(theme_color(slot::text_secondary)))
                   .child(ui::text(waiting_line(view, pane))
                              .text_size(ui::rems(0.75f))
                              .text_color(theme_color(slot::text_faint))))
        .child(std::move(questions))
        .child(std::move(footer));
}

}  // namespace vantorel::composer
