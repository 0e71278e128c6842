/*
 * Moves text between the X clipboard and other programs on one thread that runs an event loop.
 * read() and write() queue a command with a promise, wake the thread through a pipe and block on
 * the future. The loop carries out commands, handles X events, gives up overdue transfers and
 * sleeps until an event, a wake or the nearest deadline. A read asks the owner for its list of
 * forms, then for one text form; a request from outside is answered out of the held text. The
 * command queue is shared under the mutex, while transfer state belongs to the thread.
 */
#include "x11_clipboard.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "base/utf8.hpp"

namespace platform::ui {

using vantorel_core::Error;
using vantorel_core::Result;
using vantorel_core::Status;

namespace {

using Clock = std::chrono::steady_clock;

// A text above this many bytes goes over in increments of this size (less where the server takes only
// smaller requests).
constexpr std::size_t kIncrementBytes = 256 * 1024;

// An atom that could not be interned stays XCB_ATOM_NONE. connect() gives up only when the
// clipboard atom is missing, so code that matches forms has to allow for the others being none.
struct Atoms {
    xcb_atom_t clipboard = XCB_ATOM_NONE;
    xcb_atom_t utf8 = XCB_ATOM_NONE;
    xcb_atom_t text = XCB_ATOM_NONE;
    xcb_atom_t plain_utf8 = XCB_ATOM_NONE;
    xcb_atom_t plain = XCB_ATOM_NONE;
    xcb_atom_t targets = XCB_ATOM_NONE;
    xcb_atom_t incr = XCB_ATOM_NONE;
    xcb_atom_t transfer = XCB_ATOM_NONE;  // the property of our window a text we read arrives in
};

// Waits for the server's reply, so each call costs a round trip. The 0 passed to the request makes
// the server create the name if it does not exist yet.
xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// Frees an xcb reply at the end of the scope; the library allocates replies with malloc, and
// freeing a null one does nothing. It must not be copied, since both copies would free the same
// reply.
template <class T>
struct Freed {
    T* reply;
    ~Freed() { std::free(reply); }
};

// Each Latin-1 byte is its own code point, so 0xE9 becomes the two bytes C3 A9. The cast to
// unsigned char matters where char is signed: 0xE9 would otherwise turn negative before it is
// widened.
std::string latin1_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) vantorel_core::append_utf8(out, static_cast<unsigned char>(c));
    return out;
}

// The STRING form of a text is Latin-1; characters beyond it become "?".
std::string utf8_to_latin1(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const vantorel_core::DecodedChar c = vantorel_core::decode_char_at(text, at);
        out.push_back(c.code_point < 0x100 ? static_cast<char>(c.code_point) : '?');
        // Moves on by at least one byte, so a decoded length of zero cannot hold the loop in
        // place.
        at += std::max<std::size_t>(1, c.length);
    }
    return out;
}

}  // namespace

struct X11Clipboard::Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t window = 0;
    Atoms atoms;
    // The largest piece of text put into one property. connect() lowers it to fit the server's
    // request limit before the thread starts, and it stays fixed after that.
    std::size_t increment = kIncrementBytes;
    std::chrono::milliseconds patience;
    // The two ends of the wake pipe. The thread sleeps in poll and cannot wait on the mutex as
    // well, so post() makes the read end readable. At -1 an end was never opened, and the
    // destructor leaves it alone.
    int wake_read = -1, wake_write = -1;

    // What the UI thread asks of the connection's thread.
    struct Command {
        enum class Kind { Read, Write, Stop } kind;
        std::string text;
        // Which promise gets an answer depends on the kind: this one for Read, the next for Write,
        // neither for Stop.
        std::promise<Result<std::optional<std::string>>> read_answer;
        std::promise<Status> write_answer;
    };
    std::mutex mutex;
    std::deque<Command> commands;
    std::thread thread;

    // --- The connection's thread alone touches what follows. ---

    // The text this program holds the clipboard with.
    std::shared_ptr<const std::string> held;
    // A read under way: its answer, the form asked for, and what arrived so far.
    struct Incoming {
        std::promise<Result<std::optional<std::string>>> answer;
        xcb_atom_t target;
        xcb_atom_t type = XCB_ATOM_NONE;  // the type the owner gave what arrived
        bool incremental = false;
        std::string data;
        // Renewed by each request and each piece that arrives, so it limits the silence between
        // steps and not the length of the whole read.
        Clock::time_point deadline;
    };
    std::optional<Incoming> incoming;
    // Texts being handed over in increments, each to the window and property that asked for it.
    struct Outgoing {
        xcb_window_t requestor;
        xcb_atom_t property;
        xcb_atom_t type;
        // A share of the text as it was when requested. A later write or the loss of the clipboard
        // replaces or drops `held`, while this transfer goes on with its own text.
        std::shared_ptr<const std::string> text;
        std::size_t sent = 0;
        Clock::time_point deadline;
    };
    std::vector<Outgoing> outgoing;

    // Runs after the thread has been joined, or before it was ever started, so nothing else is
    // using the connection or the pipe.
    ~Connection() {
        if (c) xcb_disconnect(c);
        if (wake_read >= 0) ::close(wake_read);
        if (wake_write >= 0) ::close(wake_write);
    }

    void post(Command command) {
        {
            std::lock_guard lock(mutex);
            commands.push_back(std::move(command));
        }
        // The command is queued before the byte is written, so a thread woken by the byte finds
        // the command. A failed write on a full pipe loses nothing, because the unread bytes
        // already there wake the thread.
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(wake_write, &byte, 1);
    }

    void run() {
        for (;;) {
            // The whole queue is swapped out and worked through without the mutex, so a command
            // that waits for the X server does not block a caller in post().
            std::deque<Command> taken;
            {
                std::lock_guard lock(mutex);
                taken.swap(commands);
            }
            for (Command& command : taken) {
                if (command.kind == Command::Kind::Stop) {
                    fail_read("the clipboard was closed");
                    return;
                }
                if (command.kind == Command::Kind::Write) command.write_answer.set_value(hold(std::move(command.text)));
                else start_read(std::move(command.read_answer));
            }
            // Commands come before this loop because waiting for their replies can bring events
            // into xcb's own queue. Those events no longer make the descriptor readable, so the
            // queue is emptied here before the thread sleeps on it.
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                handle(*event);
                std::free(event);
            }
            // Requests made by commands and events may still sit in xcb's output buffer; without
            // this the other side could not answer while the thread sleeps.
            xcb_flush(c);
            if (xcb_connection_has_error(c)) {
                fail_read("the connection to the X server broke");
                answer_broken();
                return;
            }
            check_deadlines();
            wait_for_work();
        }
    }

    // Commands that come after the connection broke are answered at once.
    void answer_broken() {
        for (;;) {
            std::deque<Command> taken;
            {
                std::lock_guard lock(mutex);
                taken.swap(commands);
            }
            for (Command& command : taken) {
                if (command.kind == Command::Kind::Stop) return;
                const Error broken{"the connection to the X server broke"};
                if (command.kind == Command::Kind::Write) command.write_answer.set_value(broken);
                else command.read_answer.set_value(broken);
            }
            pollfd wake{wake_read, POLLIN, 0};
            ::poll(&wake, 1, -1);
            drain_wake();
        }
    }

    void drain_wake() {
        char bytes[64];
        // The pipe is non-blocking, so read returns -1 once it is empty and the loop ends. Several
        // wakes collapse into one, which is fine because the whole queue is taken each time.
        while (::read(wake_read, bytes, sizeof bytes) > 0) {
        }
    }

    // Sleeps until the X descriptor or the wake pipe is readable or the nearest deadline passes;
    // with no transfer under way the timeout stays -1 and the wait has no limit. Only the pipe's
    // result is looked at, as run() polls for X events on every turn anyway.
    void wait_for_work() {
        int timeout = -1;
        auto nearest = [&](Clock::time_point deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            // The cast to milliseconds rounds down, so one is added: with 1.6 ms left the count is
            // 1 and the wait is 2 ms, which ends after the deadline instead of just before it. An
            // overdue deadline gives 1 ms.
            const int ms = static_cast<int>(std::max<long long>(0, left) + 1);
            timeout = timeout < 0 ? ms : std::min(timeout, ms);
        };
        if (incoming) nearest(incoming->deadline);
        for (const Outgoing& out : outgoing) nearest(out.deadline);
        pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {wake_read, POLLIN, 0}};
        ::poll(fds, 2, timeout);
        if (fds[1].revents & POLLIN) drain_wake();
    }

    void check_deadlines() {
        const Clock::time_point now = Clock::now();
        if (incoming && now >= incoming->deadline) {
            fail_read(incoming->incremental
                          ? "the program holding the clipboard stopped in the middle of handing over its text"
                          : "the program holding the clipboard did not answer");
        }
        // A program that stopped taking its increments (or is gone) is given up on.
        std::erase_if(outgoing, [&](const Outgoing& out) { return now >= out.deadline; });
    }

    // --- Reading ---

    xcb_window_t selection_owner() {
        Freed<xcb_get_selection_owner_reply_t> reply{
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atoms.clipboard), nullptr)};
        // A failed request looks the same as a clipboard without an owner.
        return reply.reply ? reply.reply->owner : XCB_NONE;
    }

    void start_read(std::promise<Result<std::optional<std::string>>> answer) {
        const xcb_window_t owner = selection_owner();
        if (owner == XCB_NONE) {
            // Nobody owns the clipboard: a success with no text, not an error.
            answer.set_value(std::optional<std::string>{});
            return;
        }
        // Our own text is answered from memory, with no conversion through the server.
        if (owner == window && held) {
            answer.set_value(std::optional<std::string>{*held});
            return;
        }
        // Assigned from a made value: clang cannot default-construct a nested struct with member
        // initializers inside optional::emplace before the enclosing class is complete.
        incoming = Incoming{};
        incoming->answer = std::move(answer);
        // The forms the owner offers first: only a text is taken, and a clipboard that holds an image alone
        // gives nothing to paste (its bytes are no text).
        ask_for(atoms.targets);
    }

    // Starts one conversion and resets what the last one left behind. A read may pass through here
    // several times, for example TARGETS, then UTF8_STRING, then STRING, and each try gets the
    // full patience.
    void ask_for(xcb_atom_t target) {
        incoming->target = target;
        incoming->type = XCB_ATOM_NONE;
        incoming->incremental = false;
        incoming->data.clear();
        incoming->deadline = Clock::now() + patience;
        // Clears a leftover value so that it cannot be taken for the new answer. The deletion
        // raises a property event on our window too, which on_property ignores because it looks
        // only for new values there.
        xcb_delete_property(c, window, atoms.transfer);
        xcb_convert_selection(c, window, atoms.clipboard, target, atoms.transfer, XCB_CURRENT_TIME);
    }

    // TEXT is left out because it is a target that lets the owner choose the encoding; the reply
    // then carries the type it chose.
    bool is_text_type(xcb_atom_t type) const {
        return type == atoms.utf8 || type == atoms.plain_utf8 || type == atoms.plain || type == XCB_ATOM_STRING;
    }

    // The best text form among the owner's targets (a list of atoms); none when it offers no text.
    std::optional<xcb_atom_t> text_form(std::string_view targets) const {
        // In order of preference. STRING comes last because Latin-1 cannot hold characters above
        // U+00FF.
        const xcb_atom_t preferred[] = {atoms.utf8, atoms.plain_utf8, atoms.plain, XCB_ATOM_STRING};
        std::vector<xcb_atom_t> offered(targets.size() / sizeof(xcb_atom_t));
        // Copied into a vector because the bytes of a string need not be aligned for atoms. The
        // division drops an incomplete atom at the end: 10 bytes give two atoms.
        std::memcpy(offered.data(), targets.data(), offered.size() * sizeof(xcb_atom_t));
        for (const xcb_atom_t form : preferred)
            if (form != XCB_ATOM_NONE && std::find(offered.begin(), offered.end(), form) != offered.end()) return form;
        return std::nullopt;
    }

    // What the owner handed over for the form asked for, whole.
    void on_arrived(xcb_atom_t type, std::string data) {
        if (incoming->target == atoms.targets) {
            if (type != XCB_ATOM_ATOM && type != atoms.targets) {
                // An owner that answers the list of forms with something else: its UTF-8 form, checked below.
                ask_for(atoms.utf8);
                return;
            }
            const std::optional<xcb_atom_t> form = text_form(data);
            if (form) ask_for(*form);
            else finish_read(std::nullopt);
            return;
        }
        if (!is_text_type(type)) {
            finish_read(std::nullopt);
            return;
        }
        // Converted only now that the text is whole, since an increment may end in the middle of a
        // UTF-8 character.
        finish_read(type == XCB_ATOM_STRING ? latin1_to_utf8(data) : vantorel_core::to_valid_utf8(data));
    }

    void finish_read(std::optional<std::string> text) {
        incoming->answer.set_value(std::move(text));
        incoming.reset();
    }

    // Does nothing without a read under way, so run() can call it on any exit. The property is
    // deleted so that a half-finished transfer leaves no data on the window.
    void fail_read(const std::string& why) {
        if (!incoming) return;
        incoming->answer.set_value(Error{why});
        incoming.reset();
        xcb_delete_property(c, window, atoms.transfer);
    }

    // The transfer property's value, deleted as it is read (which asks an incremental sender for more).
    std::optional<std::pair<xcb_atom_t, std::string>> take_transfer() {
        // The 1 asks for deletion along with the read. The length counts units of four bytes, so
        // UINT32_MAX / 4 asks for almost 4 GiB, which is meant to bring the whole value in one
        // reply.
        Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(
            c, xcb_get_property(c, 1, window, atoms.transfer, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4), nullptr)};
        if (!reply.reply) return std::nullopt;
        const char* value = static_cast<const char*>(xcb_get_property_value(reply.reply));
        const int length = xcb_get_property_value_length(reply.reply);
        return std::pair{reply.reply->type, std::string(value, static_cast<std::size_t>(std::max(0, length)))};
    }

    void on_selection_notify(const xcb_selection_notify_event_t& event) {
        // With no read under way, as after a timeout, an answer is dropped here.
        if (!incoming || event.requestor != window || event.selection != atoms.clipboard) return;
        if (event.property == XCB_ATOM_NONE) {
            // An owner that does not list its forms is asked for UTF-8, then Latin-1; past those the
            // clipboard holds no text.
            if (incoming->target == atoms.targets) ask_for(atoms.utf8);
            else if (incoming->target == atoms.utf8) ask_for(XCB_ATOM_STRING);
            else finish_read(std::nullopt);
            return;
        }
        std::optional<std::pair<xcb_atom_t, std::string>> value = take_transfer();
        if (!value) {
            fail_read("the clipboard's text could not be read");
            return;
        }
        // The value is only an announcement. take_transfer has already deleted it, which tells the
        // owner to write the first increment.
        if (value->first == atoms.incr) {
            incoming->incremental = true;
            if (value->second.size() >= 4) {
                std::uint32_t size = 0;
                std::memcpy(&size, value->second.data(), 4);
                // The announced size comes from the other program, so at most 1 GiB is reserved on
                // its word. It is only a hint: the string still grows with what really arrives.
                incoming->data.reserve(std::min<std::size_t>(size, std::size_t{1} << 30));
            }
            incoming->deadline = Clock::now() + patience;
            return;
        }
        on_arrived(value->first, std::move(value->second));
    }

    void on_incoming_increment() {
        std::optional<std::pair<xcb_atom_t, std::string>> value = take_transfer();
        if (!value) {
            fail_read("the clipboard's text could not be read");
            return;
        }
        // An empty increment marks the end. The type used is the one kept from the last increment
        // that held data.
        if (value->second.empty()) {
            on_arrived(incoming->type, std::move(incoming->data));
            return;
        }
        incoming->type = value->first;
        incoming->data += value->second;
        incoming->deadline = Clock::now() + patience;
    }

    // --- Holding the clipboard ---

    Status hold(std::string text) {
        held = std::make_shared<const std::string>(std::move(text));
        xcb_set_selection_owner(c, window, atoms.clipboard, XCB_CURRENT_TIME);
        if (selection_owner() != window) {
            held.reset();
            return Error{"another program kept the clipboard"};
        }
        return Status::success();
    }

    // Every request is answered with a notify, even a refused one, so that the requestor does not
    // wait in vain. The property is written before the notify goes out, because the requestor
    // reads it as soon as it is told.
    void on_selection_request(const xcb_selection_request_event_t& request) {
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = XCB_ATOM_NONE;  // refused, unless a form is given below
        // Clients of the oldest conventions name no property: the target is the property then.
        const xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
        if (request.selection == atoms.clipboard && held) {
            if (request.target == atoms.targets) {
                const xcb_atom_t forms[] = {atoms.targets, atoms.utf8, atoms.plain_utf8, atoms.text, XCB_ATOM_STRING};
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                                    std::size(forms), forms);
                notify.property = property;
            } else if (request.target == atoms.utf8 || request.target == atoms.plain_utf8 ||
                       request.target == atoms.text || request.target == XCB_ATOM_STRING) {
                const bool latin1 = request.target == XCB_ATOM_STRING;
                // The type tells the requestor the real encoding. A request for TEXT is answered
                // as UTF8_STRING, since TEXT names no encoding.
                const xcb_atom_t type = latin1                                ? xcb_atom_t{XCB_ATOM_STRING}
                                        : request.target == atoms.plain_utf8 ? atoms.plain_utf8
                                                                             : atoms.utf8;
                std::shared_ptr<const std::string> text =
                    latin1 ? std::make_shared<const std::string>(utf8_to_latin1(*held)) : held;
                send_text(request.requestor, property, type, std::move(text));
                notify.property = property;
            }
        }
        xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
    }

    // A text that fits one request goes at once; a larger one is announced (INCR with its size) and goes in
    // increments, each when the requestor has deleted the last.
    void send_text(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type, std::shared_ptr<const std::string> text) {
        if (text->size() <= increment) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, type, 8,
                                static_cast<std::uint32_t>(text->size()), text->data());
            return;
        }
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // Asked for before the announcement is written; otherwise the requestor could delete it
        // before we are listening, and the transfer would never start.
        xcb_change_window_attributes(c, requestor, XCB_CW_EVENT_MASK, &events);
        const std::uint32_t size = static_cast<std::uint32_t>(std::min<std::size_t>(text->size(), UINT32_MAX));
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, atoms.incr, 32, 1, &size);
        // A new request for the same window and property replaces the old transfer, so a deletion
        // matches one entry only.
        std::erase_if(outgoing, [&](const Outgoing& out) { return out.requestor == requestor && out.property == property; });
        outgoing.push_back({requestor, property, type, std::move(text), 0, Clock::now() + patience});
    }

    // Sends the next piece. With an increment of 262144, a text of 600000 bytes goes as 262144,
    // 262144 and 75712 bytes; the deletion after that gives a step of 0, whose empty write tells
    // the requestor the text is complete.
    void on_outgoing_deleted(Outgoing& out) {
        const std::size_t step = std::min(increment, out.text->size() - out.sent);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, out.requestor, out.property, out.type, 8,
                            static_cast<std::uint32_t>(step), out.text->data() + out.sent);
        out.sent += step;
        out.deadline = Clock::now() + patience;
        if (step == 0) {  // the empty increment that ends the transfer is written
            const std::uint32_t none = 0;
            xcb_change_window_attributes(c, out.requestor, XCB_CW_EVENT_MASK, &none);
            // Copied out because `out` is an element of the vector being erased from, and erasing
            // moves other elements over it.
            const xcb_window_t requestor = out.requestor;
            const xcb_atom_t property = out.property;
            std::erase_if(outgoing,
                          [&](const Outgoing& o) { return o.requestor == requestor && o.property == property; });
        }
    }

    void on_property(const xcb_property_notify_event_t& event) {
        if (event.window == window) {
            // The announcement of an incremental transfer raises a new-value event as well, before
            // its selection notify. `incremental` is still false then, so the announcement is not
            // taken for a piece of text.
            if (incoming && incoming->incremental && event.atom == atoms.transfer &&
                event.state == XCB_PROPERTY_NEW_VALUE)
                on_incoming_increment();
            return;
        }
        if (event.state != XCB_PROPERTY_DELETE) return;
        for (Outgoing& out : outgoing) {
            if (out.requestor == event.window && out.property == event.atom) {
                on_outgoing_deleted(out);
                // Has to return at once: the call may have erased from `outgoing`, which
                // invalidates the loop's iterators.
                return;
            }
        }
    }

    void handle(const xcb_generic_event_t& event) {
        // The top bit marks events sent by another client, as selection notifies are; without the
        // mask they would match no case.
        switch (event.response_type & 0x7f) {
            case XCB_SELECTION_NOTIFY:
                on_selection_notify(reinterpret_cast<const xcb_selection_notify_event_t&>(event));
                break;
            case XCB_SELECTION_REQUEST:
                on_selection_request(reinterpret_cast<const xcb_selection_request_event_t&>(event));
                break;
            case XCB_SELECTION_CLEAR:
                if (reinterpret_cast<const xcb_selection_clear_event_t&>(event).selection == atoms.clipboard) held.reset();
                break;
            case XCB_PROPERTY_NOTIFY:
                on_property(reinterpret_cast<const xcb_property_notify_event_t&>(event));
                break;
            default:
                // Errors of requests to a requestor that went away, among others: nothing to do.
                break;
        }
    }
};

std::unique_ptr<X11Clipboard> X11Clipboard::connect(const std::string& display, std::chrono::milliseconds patience) {
    auto connection = std::make_unique<Connection>();
    connection->patience = patience;
    int screen_number = 0;
    connection->c = xcb_connect(display.empty() ? nullptr : display.c_str(), &screen_number);
    if (xcb_connection_has_error(connection->c)) return nullptr;
    xcb_connection_t* c = connection->c;
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    // Steps to the screen that the display string names, as the setup lists screens in order.
    for (int i = 0; i < screen_number && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) return nullptr;
    const xcb_screen_t* screen = screens.data;

    // An unseen window of our own: it owns the clipboard, and what we read arrives in its property.
    connection->window = xcb_generate_id(c);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, connection->window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    Atoms& atoms = connection->atoms;
    atoms.clipboard = intern(c, "CLIPBOARD");
    atoms.utf8 = intern(c, "UTF8_STRING");
    atoms.text = intern(c, "TEXT");
    atoms.plain_utf8 = intern(c, "text/plain;charset=utf-8");
    atoms.plain = intern(c, "text/plain");
    atoms.targets = intern(c, "TARGETS");
    atoms.incr = intern(c, "INCR");
    atoms.transfer = intern(c, "VANTOREL_CLIPBOARD");
    // A request holds its header too; the server's limit is in four-byte units.
    const std::size_t largest_request = static_cast<std::size_t>(xcb_get_maximum_request_length(c)) * 4;
    // Leaves room for the request header. A limit of 65535 units is 262140 bytes, giving
    // increments of 261116; with a larger limit kIncrementBytes decides.
    connection->increment = std::min(kIncrementBytes, largest_request > 4096 ? largest_request - 1024 : largest_request / 2);
    xcb_flush(c);
    if (xcb_connection_has_error(c) || atoms.clipboard == XCB_ATOM_NONE) return nullptr;

    int pipe_ends[2];
    // Non-blocking at both ends: post() must not hang on a full pipe, nor drain_wake() on an empty
    // one.
    if (::pipe2(pipe_ends, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
    connection->wake_read = pipe_ends[0];
    connection->wake_write = pipe_ends[1];
    Connection* running = connection.get();
    // Started last, once the window, atoms, increment and pipe are set, because the thread reads
    // them without a lock. The raw pointer stays valid since the destructor joins the thread
    // before the Connection goes.
    connection->thread = std::thread([running] { running->run(); });
    return std::unique_ptr<X11Clipboard>(new X11Clipboard(std::move(connection)));
}

X11Clipboard::X11Clipboard(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}

X11Clipboard::~X11Clipboard() {
    // Stop wakes the thread even when it sleeps without a timeout or only answers for a broken
    // connection, so the join can finish.
    connection_->post({Connection::Command::Kind::Stop, {}, {}, {}});
    connection_->thread.join();
}

Result<std::optional<std::string>> X11Clipboard::read() {
    Connection::Command command{Connection::Command::Kind::Read, {}, {}, {}};
    // The future is taken before the command is moved away; afterwards the promise belongs to the
    // connection's thread.
    std::future<Result<std::optional<std::string>>> answer = command.read_answer.get_future();
    connection_->post(std::move(command));
    return answer.get();
}

Status X11Clipboard::write(std::string text) {
    Connection::Command command{Connection::Command::Kind::Write, std::move(text), {}, {}};
    std::future<Status> answer = command.write_answer.get_future();
    connection_->post(std::move(command));
    return answer.get();
}

}  // namespace platform::ui
