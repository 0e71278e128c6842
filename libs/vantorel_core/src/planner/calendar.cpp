/*
 * Turns typed text into checked dates, times, to-dos and events, and turns them back into text,
 * with helpers for a month view and for picking due or upcoming items. There are two sets of
 * readers. parse_date and parse_time are loose and ignore what follows the first word; the read_
 * functions demand that the whole text fits. split_todo_due, read_event and parse_event_input
 * build on the strict set and return either the finished input or the ItemField that was at fault.
 * Nothing here keeps state between calls.
 */
#include "vantorel_core/planner/calendar.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "base/utf8.hpp"
#include "vantorel_core/planner/workspace_store.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel_core {

namespace {

// Outside these years month_grid returns no cells and days_in_month falls back to 30.
constexpr std::int64_t min_year = -262143;
constexpr std::int64_t max_year = 262142;

// The standard decimal reading: an optional "+" (or "-" when signed), then ASCII digits only.
template <class Int>
std::optional<Int> read_number(std::string_view piece) {
    bool negative = false;
    if (!piece.empty() && piece.front() == '+') {
        piece.remove_prefix(1);
    } else if (std::numeric_limits<Int>::is_signed && !piece.empty() && piece.front() == '-') {
        negative = true;
        piece.remove_prefix(1);
    }
    // Refuses empty text and also a sign with no digits after it.
    if (piece.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : piece) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
        // The extra 1 admits the lowest signed number, -2147483648, whose magnitude is one above
        // the maximum.
        if (value > static_cast<std::int64_t>(std::numeric_limits<Int>::max()) + (negative ? 1 : 0))
            return std::nullopt;
    }
    if (negative) value = -value;
    return static_cast<Int>(value);
}

// 2024 and 2000 are leap years, 1900 is not.
bool is_leap(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, std::int64_t m, std::int64_t d) {
    // Years are counted from March here, so January and February belong to the year before, and a
    // leap day comes last, where it shifts no other month.
    y -= m <= 2;
    // Division truncates towards zero, so negative years are shifted to round down: -1 falls in
    // era -1 with yoe 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Months from March on follow a 153-day pattern every five months: March starts at day 0,
    // April at (153 + 2) / 5 = 31, May at (306 + 2) / 5 = 61.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days. For 1970-01-01 the shifted year is 1969, so era is 4,
    // yoe 369, doy 306 and doe 135080; 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// The first character of `text` that is White_Space, as a byte offset and length.
std::optional<std::pair<std::size_t, std::size_t>> first_white_space(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        DecodedChar c = decode_char_at(text, at);
        // The length is returned as well because a space can take several bytes, as U+3000 takes
        // three, and callers must skip exactly that many.
        if (is_white_space(c.code_point)) return std::pair{at, c.length};
        at += c.length;
    }
    return std::nullopt;
}

}  // namespace

// Reads up to the first space, tab, "(" or "T", so "2024-3-05 (Tue)" is 2024-03-05. A year written
// with "-" is refused: the sign splits off an empty piece and makes four instead of three.
std::optional<Date> parse_date(std::string_view text) {
    text = trim(text);
    std::string_view head = text.substr(0, text.find_first_of(" (T\t"));
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        std::size_t dash = head.find('-', start);
        pieces.push_back(head.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start));
        if (dash == std::string_view::npos) break;
        start = dash + 1;
    }
    if (pieces.size() != 3) return std::nullopt;
    auto year = read_number<std::int32_t>(pieces[0]);
    auto month = read_number<std::uint32_t>(pieces[1]);
    auto day = read_number<std::uint32_t>(pieces[2]);
    if (!year || !month || !day) return std::nullopt;
    // The day is checked against the real month, so 2023-02-29 is refused and 2024-02-29 passes.
    if (*month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*year, *month)) return std::nullopt;
    return Date{*year, *month, *day};
}

// Takes the first word on a 24-hour clock: "9:5 later" gives 09:05. Seconds are refused, because
// in "10:30:15" the minute piece "30:15" is not a number.
std::optional<TimeOfDay> parse_time(std::string_view text) {
    text = trim(text);
    std::string_view head = text.substr(0, text.find_first_of(" \t"));
    std::size_t colon = head.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    auto hour = read_number<std::uint32_t>(head.substr(0, colon));
    auto minute = read_number<std::uint32_t>(head.substr(colon + 1));
    if (!hour || !minute || *hour >= 24 || *minute >= 60) return std::nullopt;
    return TimeOfDay{*hour, *minute};
}

// Gives 30 instead of failing for a month or year out of range, so callers that need a valid month
// must check it themselves, as the date readers do.
std::uint32_t days_in_month(std::int32_t year, std::uint32_t month) {
    if (month < 1 || month > 12) return 30;
    // December also needs the following year to be in range, so December of max_year falls back to
    // 30. The year is widened before adding 1, which could overflow 32 bits.
    const std::int64_t next_year = month == 12 ? static_cast<std::int64_t>(year) + 1 : year;
    if (year < min_year || next_year > max_year) return 30;
    static constexpr std::uint32_t lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && is_leap(year)) return 29;
    return lengths[month - 1];
}

// Cells for whole weeks starting on Sunday, with 0 for a blank. February 2024 starts on a
// Thursday: 4 blanks, 29 days and 2 more blanks make 35 cells. An invalid month or year gives an
// empty grid.
std::vector<std::uint32_t> month_grid(std::int32_t year, std::uint32_t month) {
    if (month == 0 || month > 12 || year < min_year || year > max_year) return {};
    // Before 1970 this is negative and so is its remainder, which is why 7 is added before the
    // weekday is taken. 1969-12-01 is day -31: the remainder -3 plus 7 plus 4 is 8, and 8 % 7 is
    // 1, a Monday.
    const std::int64_t days = days_from_civil(year, month, 1);
    // 1970-01-01 was a Thursday (weekday 4 counting from Sunday).
    const std::int64_t weekday = ((days % 7) + 7 + 4) % 7;
    std::vector<std::uint32_t> cells(static_cast<std::size_t>(weekday), 0);
    const std::uint32_t length = days_in_month(year, month);
    for (std::uint32_t d = 1; d <= length; ++d) cells.push_back(d);
    while (cells.size() % 7 != 0) cells.push_back(0);
    return cells;
}

// The English label must not index outside the table, so month 0 reads as January and a month
// above 12 as "?". The other languages print the number as given; those without a case of their
// own get month/year, such as "3/2024".
std::string format_calendar_label(Language language, std::int32_t year, std::uint32_t month) {
    static constexpr const char* names[] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};
    switch (language) {
        case Language::English: {
            const char* name = month > 12 ? "?" : names[month == 0 ? 0 : month - 1];
            return fmt::format("{} {}", name, year);
        }
        case Language::Korean:
            return fmt::format("{}년 {}월", year, month);
        case Language::Japanese:
        case Language::SimplifiedChinese:
        case Language::TraditionalChinese:
            return fmt::format("{}年 {}月", year, month);
        default:
            return fmt::format("{}/{}", month, year);
    }
}

std::string format_time(TimeOfDay time) { return fmt::format("{:02}:{:02}", time.hour, time.minute); }

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// ASCII digits only, `min` to `max` of them.
std::optional<std::uint32_t> read_digits(std::string_view piece, std::size_t min, std::size_t max) {
    // The length limit also keeps the 32-bit value from overflowing, as callers ask for at most
    // four digits.
    if (piece.size() < min || piece.size() > max) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : piece) {
        if (!is_digit(c)) return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return value;
}

// Wants a four-digit year from 0001 and a month and day of one or two digits, so "2024-3-5"
// passes. A third dash or trailing text ends up in the day piece and is refused. Surrounding space
// is refused too, so callers trim first.
std::optional<Date> read_date_exact(std::string_view text) {
    const std::size_t first = text.find('-');
    if (first == std::string_view::npos) return std::nullopt;
    const std::size_t second = text.find('-', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const auto year = read_digits(text.substr(0, first), 4, 4);
    const auto month = read_digits(text.substr(first + 1, second - first - 1), 1, 2);
    const auto day = read_digits(text.substr(second + 1), 1, 2);
    if (!year || !month || !day || *year < 1) return std::nullopt;
    const auto y = static_cast<std::int32_t>(*year);
    if (*month < 1 || *month > 12 || *day < 1 || *day > days_in_month(y, *month)) return std::nullopt;
    return Date{y, *month, *day};
}

// The half of the day a word names: "am" or "pm" in any case, each letter with or without a dot after
// it ("p.m.", "PM.", "P.M"), in ASCII or full-width letters ("ＰＭ"), and with one comma after it when the
// word ends a time in running text ("9:30 pm, dinner"). True for the afternoon; none for any other word.
std::optional<bool> read_half_of_day(std::string_view word) {
    std::string letters;
    std::size_t at = 0;
    while (at < word.size()) {
        const DecodedChar c = decode_char_at(word, at);
        at += c.length;
        // Full-width P is U+FF30; less 0xFEE0 it is 0x50, the ASCII P.
        char32_t code = c.code_point;
        // The full-width forms of ASCII (U+FF01 to U+FF5E) read as the characters they widen.
        if (code >= 0xFF01 && code <= 0xFF5E) code -= 0xFEE0;
        // Whatever is still outside ASCII cannot be part of the word, and below this bound the
        // cast to char loses nothing.
        if (code >= 0x80) return std::nullopt;
        letters += static_cast<char>(code);
    }
    // The comma goes before the dots are checked, so "p.m.," is read. One comma is removed, so
    // "pm,," matches nothing.
    if (!letters.empty() && letters.back() == ',') letters.pop_back();
    std::string plain;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const char c = letters[i];
        if (c == '.') {
            // A dot stands only after a letter, once.
            if (i == 0 || letters[i - 1] == '.') return std::nullopt;
            continue;
        }
        plain += ascii_lower(c);
    }
    if (plain == "am") return false;
    if (plain == "pm") return true;
    return std::nullopt;
}

bool names_half_of_day(std::string_view word) { return read_half_of_day(word).has_value(); }

// A 12-hour clock's time in 24 hours: the hours 12, 1 … 11 of the half of the day that `half` names; none
// for an hour outside 1 to 12 or a `half` that is no such word.
std::optional<TimeOfDay> on_twelve_hour_clock(TimeOfDay time, std::string_view half) {
    const std::optional<bool> afternoon = read_half_of_day(half);
    if (!afternoon || time.hour < 1 || time.hour > 12) return std::nullopt;
    // The remainder turns 12 into 0 before the half is added: 12:15 AM is 00:15, 12:15 PM is 12:15
    // and 9:30 PM is 21:30.
    return TimeOfDay{time.hour % 12 + (*afternoon ? 12 : 0), time.minute};
}

// "H:MM", one or two digits each, 00:00 to 23:59.
std::optional<TimeOfDay> read_clock_word(std::string_view text) {
    // Splits at the first colon; a second one would land among the minute's digits and be refused.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto hour = read_digits(text.substr(0, colon), 1, 2);
    const auto minute = read_digits(text.substr(colon + 1), 1, 2);
    if (!hour || !minute || *hour > 23 || *minute > 59) return std::nullopt;
    return TimeOfDay{*hour, *minute};
}

// A clock word, with the half of the day written right after it or not ("9:30pm", "9:30").
struct ClockWord {
    TimeOfDay time;
    // True when `time` has already been converted to 24 hours, so that a later AM or PM is not
    // applied to it again.
    bool half_given = false;
};
std::optional<ClockWord> read_clock_and_half(std::string_view word) {
    // Cuts the word where digits and colons stop: "9:30pm" becomes "9:30" and "pm". Whatever
    // follows the cut must name a half of the day, or the whole word is refused.
    const std::size_t end = word.find_first_not_of("0123456789:");
    if (end == std::string_view::npos) {
        const auto time = read_clock_word(word);
        if (!time) return std::nullopt;
        return ClockWord{*time, false};
    }
    const auto time = read_clock_word(word.substr(0, end));
    if (!time) return std::nullopt;
    const auto twelve = on_twelve_hour_clock(*time, word.substr(end));
    if (!twelve) return std::nullopt;
    return ClockWord{*twelve, true};
}

// A clock word, alone or followed by the word AM or PM, with or without white space between ("9:30 PM"
// and "9:30pm" are 21:30).
std::optional<TimeOfDay> read_time_exact(std::string_view text) {
    const auto split = first_white_space(text);
    const auto clock = read_clock_and_half(split ? text.substr(0, split->first) : text);
    if (!clock) return std::nullopt;
    if (!split) return clock->time;
    // A half given twice, as in "9:30pm PM", is refused.
    if (clock->half_given) return std::nullopt;
    return on_twelve_hour_clock(clock->time, trim(text.substr(split->first + split->second)));
}

// A word a person means as a time: it starts with a digit and holds ":".
bool meant_as_time(std::string_view word) {
    return !word.empty() && is_digit(word.front()) && word.find(':') != std::string_view::npos;
}

}  // namespace

std::string_view item_field_name(ItemField field) {
    switch (field) {
        case ItemField::Date: return "date";
        case ItemField::Time: return "time";
        case ItemField::Due: return "due";
        case ItemField::Title: return "title";
    }
    // Reached by a value that is none of the enumerators.
    return "date";
}

std::optional<Date> read_date(std::string_view text) { return read_date_exact(trim(text)); }

std::optional<TimeOfDay> read_time(std::string_view text) { return read_time_exact(trim(text)); }

// Splits at the first "T" or space, so "2024-03-05T9:30 pm" gives that date at 21:30. Without a
// separator the result has a date and no time. On failure it names the field to blame.
std::variant<DateTime, ItemField> read_date_time(std::string_view text) {
    text = trim(text);
    const std::size_t split = text.find_first_of("T ");
    if (split == std::string_view::npos) {
        if (auto date = read_date_exact(text)) return DateTime{*date, std::nullopt};
        return ItemField::Date;
    }
    const auto date = read_date_exact(text.substr(0, split));
    if (!date) return ItemField::Date;
    // What follows is the time when it is meant as one; anything else there is the date's fault.
    const std::string_view after = text.substr(split + 1);
    // "2024-03-05 lunch" is therefore refused as a date, while "2024-03-05 25:00" is refused as a
    // time.
    if (!meant_as_time(after)) return ItemField::Date;
    const auto time = read_time_exact(after);
    if (!time) return ItemField::Time;
    return DateTime{*date, *time};
}

std::string format_date(Date date) { return fmt::format("{:04}-{:02}-{:02}", date.year, date.month, date.day); }

// "Pay rent @2024-3-5" becomes the text "Pay rent" with the due date "2024-03-05". An "@" not
// followed by a digit stays in the text, as in "mail bob@home"; once a digit follows, a bad date
// is an error and not part of the text.
std::variant<TodoInput, ItemField> split_todo_due(std::string_view line) {
    line = trim(line);
    TodoInput out{std::string(line), std::nullopt};
    // The last "@" counts, so earlier ones remain in the text.
    const std::size_t at = line.rfind('@');
    if (at != std::string_view::npos) {
        const std::string_view rest = trim(line.substr(at + 1));
        if (!rest.empty() && is_digit(rest.front())) {
            const auto due = read_date_exact(rest);
            if (!due) return ItemField::Due;
            out = {std::string(trim(line.substr(0, at))), format_date(*due)};
        }
    }
    // Also catches a line that holds a due date and nothing else.
    if (out.text.empty()) return ItemField::Title;
    return out;
}

// The time may come inside `date`, in `time`, or in both if they agree. A `time` that is present
// but empty is refused, so a caller without a time must pass none. The title is trimmed for the
// empty check but handed on as given.
std::variant<EventInput, ItemField> read_event(std::string_view date, std::optional<std::string_view> time,
                                               std::string_view title) {
    const auto when = read_date_time(date);
    if (const ItemField* refused = std::get_if<ItemField>(&when)) return *refused;
    DateTime at = std::get<DateTime>(when);
    if (time) {
        const auto given = read_time(*time);
        if (!given || (at.time && *at.time != *given)) return ItemField::Time;
        at.time = given;
    }
    if (trim(title).empty()) return ItemField::Title;
    return EventInput{format_date(at.date), at.time ? std::optional(format_time(*at.time)) : std::nullopt,
                      std::string(title)};
}

// Consumes the line from the left: date, optional time, optional AM or PM, then title. "2026-12-23
// 9:30 pm, dinner" takes the date, then 09:30, then "pm," which makes it 21:30, and leaves
// "dinner". `rest` holds what has not been used yet.
std::variant<EventInput, ItemField> parse_event_input(std::string_view line) {
    line = trim(line);
    const auto split = first_white_space(line);
    const std::string_view head = split ? line.substr(0, split->first) : line;
    std::string_view rest = split ? trim(line.substr(split->first + split->second)) : std::string_view();
    // The first word only: "2026-12-23 10:00" is a date and then a time word.
    const auto when = read_date_time(head);
    if (const ItemField* refused = std::get_if<ItemField>(&when)) return *refused;
    DateTime at = std::get<DateTime>(when);
    // The first word of `rest` and what follows it.
    const auto next_word = [&]() -> std::pair<std::string_view, std::string_view> {
        // Looks at `rest` without consuming it; a caller that accepts the word assigns the second
        // part back to `rest`.
        const auto word_end = first_white_space(rest);
        if (!word_end) return {rest, std::string_view()};
        return {rest.substr(0, word_end->first), trim(rest.substr(word_end->first + word_end->second))};
    };
    bool half_given = false;
    if (!at.time && !rest.empty()) {
        const auto [word, after] = next_word();
        // A word that does not look like a time stays in the title, as in "3 friends visit". One
        // that does but is invalid, such as "25:00", is an error.
        if (meant_as_time(word)) {
            const auto clock = read_clock_and_half(word);
            if (!clock) return ItemField::Time;
            at.time = clock->time;
            half_given = clock->half_given;
            rest = after;
        }
    }
    // A 12-hour clock's time: the word AM or PM after it tells the half of the day, and is not the title's.
    if (at.time && !half_given && !rest.empty()) {
        const auto [word, after] = next_word();
        if (names_half_of_day(word)) {
            at.time = on_twelve_hour_clock(*at.time, word);
            // The hour does not fit a 12-hour clock, as in "14:00 PM".
            if (!at.time) return ItemField::Time;
            rest = after;
        }
    }
    if (rest.empty()) return ItemField::Title;
    return EventInput{format_date(at.date), at.time ? std::optional(format_time(*at.time)) : std::nullopt,
                      std::string(rest)};
}

std::vector<UpcomingItem> upcoming_items(std::uint32_t now, const std::vector<TimedItem>& items, std::uint32_t window) {
    std::vector<UpcomingItem> out;
    // Both ends count: with `now` 600 and a window of 30, an item at 630 is kept with 30 ahead,
    // while 599 and 631 are left out. The comparison with `now` must come first, as the unsigned
    // subtraction would wrap for a past item.
    for (const TimedItem& item : items)
        if (item.at >= now && item.at - now <= window) out.push_back({item.text, item.at - now});
    // A stable sort keeps items at the same distance in their given order.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.ahead < b.ahead; });
    return out;
}

std::vector<std::size_t> todos_due_on(const std::vector<TodoItem>& todos, std::int32_t year, std::uint32_t month,
                                      std::uint32_t day) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < todos.size(); ++i) {
        if (!todos[i].due) continue;
        // Goes through the loose reader, so "2024-3-5" matches 2024-03-05 too. A due text that
        // cannot be read gives none, which equals no date.
        if (parse_date(*todos[i].due) == std::optional<Date>(Date{year, month, day})) out.push_back(i);
    }
    return out;
}

}  // namespace vantorel_core
