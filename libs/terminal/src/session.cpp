/*
 * Runs a shell on a pseudo-terminal and keeps a model of its screen. A reader thread feeds output
 * into the model under the parser lock and queues the answers to the program's queries, which a
 * reply thread writes under the writer lock. The session's own methods, called from the owner's
 * thread, reach the model and the input through those same two locks. Destroying the session hangs
 * up the shell. Once its output ends, the reader closes the queue, which lets the reply thread
 * finish, then collects the shell if the session still holds it and sets the ended flag.
 */
#include "terminal/session.hpp"

#include <algorithm>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/process/command.hpp"
#include "session_parts.hpp"

namespace terminal {

using platform::process::ByteReader;
using platform::process::ByteWriter;
using platform::process::Child;
using platform::process::Command;
using vantorel_core::Error;
using vantorel_core::Result;

namespace {

// The reader keeps one buffer for its whole life and holds the parser lock for one chunk at a time,
// so a snapshot on the UI thread waits at most for one chunk.
constexpr std::size_t read_chunk_size = 8192;

void reader_loop(std::shared_ptr<ByteReader> reader, std::shared_ptr<detail::SharedScreen> screen,
                 std::shared_ptr<detail::ReplyQueue> replies, std::weak_ptr<Child> child,
                 std::shared_ptr<std::atomic<bool>> ended) {
    std::vector<char> buffer(read_chunk_size);
    for (;;) {
        auto read = reader->read_some(buffer.data(), buffer.size());
        // A read error and a read of zero bytes are handled alike, as the end of the output.
        if (!read.ok() || *read == 0)
            break;
        try {
            // The answers are queued once the parser lock is released: no step holds both locks.
            const std::string answers = detail::feed_chunk(*screen, std::string_view(buffer.data(), *read));
            if (!answers.empty())
                replies->push(answers);
        } catch (...) {
            // The parser lock is broken now; the reader goes on reading so the shell is never blocked
            // on a full terminal, and drops what it reads.
        }
    }
    // Without this the reply thread would wait in take() for good, keeping the writer alive.
    replies->close();
    // The references go before the wait below, which can last as long as the shell runs. Kept,
    // they would hold the terminal's descriptor and the screen in memory all that time.
    replies.reset();
    reader.reset();
    screen.reset();
    // The end of the output means the shell has closed the terminal: collect it now rather than
    // leave a zombie for as long as the window lives.
    if (auto shell = child.lock())
        (void)shell->wait();
    // Set last, so whoever sees the flag knows that the reading and the wait for the shell are
    // over.
    ended->store(true);
}

// Writes the answers to the program's queries until the reader has ended and the last is written.
void reply_loop(std::shared_ptr<detail::ReplyQueue> replies, std::shared_ptr<detail::SharedWriter> writer) {
    // An empty string can serve as the end mark because take() returns one only when the queue is
    // closed and nothing is left in it.
    for (std::string answers = replies->take(); !answers.empty(); answers = replies->take()) {
        // The lock is held for the whole write_all, so an answer and the bytes of write_input() do
        // not mix. A program slow to read its input therefore delays write_input() too.
        writer->with([&](std::unique_ptr<ByteWriter>& input) {
            if (input)
                (void)input->write_all(answers);
        });
    }
}

// Ends a child that was started but will not be handed out, and collects it.
void abandon(Child& child) {
    // Killed first, since waiting on a shell that still runs could block the caller.
    child.kill();
    (void)child.wait();
}

Error step_error(const std::string& step, const std::string& cause) {
    return Error{step + ": " + cause};
}

}  // namespace

namespace detail {

// Nobody joins the thread and it may outlive the session, so `body` must own or share whatever it
// touches.
void start_detached_thread(std::function<void()> body) {
    std::thread(std::move(body)).detach();
}

void ReplyQueue::push(std::string_view bytes) {
    std::lock_guard lock(mutex_);
    // A push is taken whole or not at all, so no answer is cut in the middle. With 65530 bytes
    // waiting, 6 more just fit the limit of 65536, while 10 are dropped; a shorter push after that
    // can still get in.
    if (pending_.size() + bytes.size() > limit)
        return;
    pending_ += bytes;
    ready_.notify_one();
}

void ReplyQueue::close() {
    std::lock_guard lock(mutex_);
    // Changed under the mutex, so a take() between its test and its sleep cannot miss the
    // notification.
    closed_ = true;
    ready_.notify_one();
}

std::string ReplyQueue::take() {
    std::unique_lock lock(mutex_);
    // The condition also covers a wake-up without cause and a push or close that came before the
    // wait began.
    ready_.wait(lock, [&] { return !pending_.empty() || closed_; });
    // Leaves the queue empty and ready for more while the caller writes without holding this
    // mutex. After close() the first call still returns what was waiting, and the next returns the
    // empty string.
    return std::exchange(pending_, std::string());
}

std::string feed_chunk(SharedScreen& screen, std::string_view chunk) {
    std::string answers;
    screen.change([&](ScreenModel& model) {
        model.feed(chunk);
        // Taken in the same hold of the lock as the feed, so no other thread gets at the model in
        // between.
        answers = model.take_replies();
    });
    return answers;
}

Result<TerminalSession> start_session(SessionParts parts, const ThreadStarter& start_thread) {
    auto screen = std::make_shared<SharedScreen>(parts.rows, parts.cols);
    auto writer = std::make_shared<SharedWriter>(std::move(parts.writer));
    auto replies = std::make_shared<ReplyQueue>();
    std::shared_ptr<Child> child;
    if (parts.child)
        child = std::make_shared<Child>(std::move(*parts.child));
    auto ended = std::make_shared<std::atomic<bool>>(false);
    // Shared because the closure below is stored in a std::function, which needs copyable
    // captures; a unique_ptr would not compile there.
    std::shared_ptr<ByteReader> reader(std::move(parts.reader));
    // Both threads belong to the reading side: the reply thread ends when the reader closes the queue.
    try {
        start_thread([replies, writer]() mutable { reply_loop(std::move(replies), std::move(writer)); });
        try {
            // The captures are moved into reader_loop, hence `mutable`: copies left in the closure
            // would outlive the resets made there before the wait. The child goes in as a weak
            // pointer, so the thread does not keep it alive after the session is gone.
            start_thread([reader, screen, replies, weak_child = std::weak_ptr<Child>(child), ended]() mutable {
                reader_loop(std::move(reader), std::move(screen), std::move(replies), std::move(weak_child),
                            std::move(ended));
            });
        } catch (...) {
            // The reply thread already runs, and with no reader nobody else would close its queue.
            replies->close();
            throw;
        }
    } catch (const std::exception& failure) {
        // A failure to start either thread ends here. No session exists yet whose destructor would
        // hang up the shell, so it is ended now.
        if (child)
            abandon(*child);
        return step_error("터미널 읽기 스레드 시작 실패", failure.what());
    }
    return TerminalSession(std::make_unique<TerminalSession::State>(parts.rows, parts.cols, std::move(screen),
                                                                    std::move(writer), std::move(parts.master),
                                                                    std::move(child), std::move(ended)));
}

Result<TerminalSession> spawn_session_with(const std::string& program, const std::optional<std::string>& working_dir,
                                           std::uint16_t rows, std::uint16_t cols, const ThreadStarter& start_thread) {
    // A zero size is an error here, whereas resize() raises it to 1.
    if (rows == 0 || cols == 0)
        return Error{"터미널 크기가 잘못됨: " + std::to_string(rows) + "x" + std::to_string(cols)};

    Command command(program);
    // `-l` asks for a login shell, and TERM tells programs which escape sequences they may use.
    command.arg("-l").env("TERM", "xterm-256color");
    if (working_dir)
        command.working_dir(*working_dir);
    auto started = command.spawn_on_terminal({rows, cols});
    if (!started)
        return step_error("터미널 셸 시작 실패(" + program + ")", started.error().message);

    // From here on the shell is running, so each early return has to abandon it first.
    auto reader = started->terminal.reader();
    if (!reader) {
        abandon(started->child);
        return step_error("터미널 출력 읽기 준비 실패", reader.error().message);
    }
    auto writer = started->terminal.writer();
    if (!writer) {
        abandon(started->child);
        return step_error("터미널 입력 쓰기 준비 실패", writer.error().message);
    }

    SessionParts parts;
    parts.rows = rows;
    parts.cols = cols;
    parts.reader = std::make_unique<platform::process::TerminalReader>(std::move(*reader));
    parts.writer = std::make_unique<platform::process::TerminalWriter>(std::move(*writer));
    // Moved only now, because the reader and the writer are both obtained from this terminal
    // above.
    parts.master.emplace(std::move(started->terminal));
    parts.child.emplace(std::move(started->child));
    return start_session(std::move(parts), start_thread);
}

}  // namespace detail

TerminalSession::State::State(std::uint16_t row_count, std::uint16_t col_count,
                              std::shared_ptr<detail::SharedScreen> screen,
                              std::shared_ptr<detail::SharedWriter> input,
                              std::optional<platform::process::PseudoTerminal> master_side,
                              std::shared_ptr<Child> shell, std::shared_ptr<std::atomic<bool>> reader_done)
    : rows(row_count),
      cols(col_count),
      parser(std::move(screen)),
      writer(std::move(input)),
      master(std::move(master_side)),
      child(std::move(shell)),
      output_ended(std::move(reader_done)) {}

// The body runs before the members are destroyed, so the child is still there to be signalled.
TerminalSession::State::~State() {
    if (child)
        child->hang_up();
}

TerminalSession::TerminalSession(std::unique_ptr<State> state) : state_(std::move(state)) {}
// The moves and the destructor are defined here because unique_ptr needs the complete State to
// delete it. Move assignment destroys the State it replaces, which hangs up that shell. A
// moved-from session has no State, so its other methods must not be called.
TerminalSession::TerminalSession(TerminalSession&&) noexcept = default;
TerminalSession& TerminalSession::operator=(TerminalSession&&) noexcept = default;
TerminalSession::~TerminalSession() = default;

void TerminalSession::write_input(std::string_view bytes) {
    // Both counters go up before the write and whatever its outcome. "ls\r\n" adds one write and
    // two line ends, since CR and LF count separately.
    ++state_->writes_sent;
    state_->lines_sent += static_cast<std::uint64_t>(std::count_if(
        bytes.begin(), bytes.end(), [](char c) { return c == '\r' || c == '\n'; }));
    state_->writer->with([bytes](std::unique_ptr<ByteWriter>& writer) {
        if (writer)
            (void)writer->write_all(bytes);
    });
}

TerminalSnapshot TerminalSession::screen_snapshot() const {
    TerminalSnapshot snapshot;
    // With a broken parser lock the panel still gets a screen of the right size to draw.
    if (!state_->parser->with([&](ScreenModel& model) { snapshot = model.snapshot(); }))
        return blank_snapshot(state_->rows, state_->cols);
    return snapshot;
}

std::vector<std::string> TerminalSession::scrollback_lines() const {
    std::vector<std::string> lines;
    state_->parser->with([&](ScreenModel& model) { lines = model.scrollback_lines(); });
    return lines;
}

// The visitor runs with the parser lock held, so a slow one holds up the reader thread. The result
// stays 0 when the lock is broken.
std::uint16_t TerminalSession::for_each_line(const std::function<void(std::string_view line)>& visit) const {
    std::uint16_t rows = 0;
    state_->parser->with([&](ScreenModel& model) { rows = model.for_each_line(visit); });
    return rows;
}

void TerminalSession::set_scrollback(std::size_t rows) {
    state_->parser->change([rows](ScreenModel& model) { model.set_scrollback(rows); });
}

void TerminalSession::scroll_by(std::int64_t rows) {
    state_->parser->change([rows](ScreenModel& model) { model.scroll_by(rows); });
}

void TerminalSession::scroll_to_bottom() {
    state_->parser->change([](ScreenModel& model) { model.scroll_to_bottom(); });
}

void TerminalSession::resize(std::uint16_t rows, std::uint16_t cols) {
    // Raised before the comparison, so resize(0, 80) on a 1x80 session changes nothing and returns
    // early.
    rows = std::max<std::uint16_t>(rows, 1);
    cols = std::max<std::uint16_t>(cols, 1);
    if (rows == state_->rows && cols == state_->cols)
        return;
    // Kept outside the model too, because screen_snapshot() needs the size when the parser lock is
    // broken.
    state_->rows = rows;
    state_->cols = cols;
    // The screen first: what the program draws for its new size after SIGWINCH lands on a screen of
    // that size.
    state_->parser->change([rows, cols](ScreenModel& model) { model.resize(rows, cols); });
    if (state_->master)
        (void)state_->master->set_size({rows, cols});
}

std::uint16_t TerminalSession::rows() const {
    return state_->rows;
}

std::uint16_t TerminalSession::cols() const {
    return state_->cols;
}

std::uint64_t TerminalSession::lines_sent() const {
    return state_->lines_sent;
}

std::uint64_t TerminalSession::writes_sent() const {
    return state_->writes_sent;
}

std::uint64_t TerminalSession::screen_changes() const {
    return state_->parser->changes();
}

std::string TerminalSession::key_bytes(TerminalKey key, KeyModifiers modifiers) const {
    std::string bytes;
    state_->parser->with([&](ScreenModel& model) { bytes = model.key_bytes(key, modifiers); });
    return bytes;
}

std::string TerminalSession::paste_bytes(std::string_view text) const {
    // Starts as the plain text, so a paste still gives its bytes when the lock is broken;
    // key_bytes() gives an empty string then.
    std::string bytes(text);
    state_->parser->with([&](ScreenModel& model) { bytes = model.paste_bytes(text); });
    return bytes;
}

int TerminalSession::process_id() const {
    return state_->child ? state_->child->id() : 0;
}

bool TerminalSession::output_ended() const {
    return state_->output_ended->load();
}

bool TerminalSession::command_running() const {
    if (!state_->master || !state_->child) return false;
    // With a shell of id 500, a foreground group of 500 means it is at its prompt, and 512 means a
    // job is running. When the group cannot be told, the answer is false.
    const std::optional<int> group = state_->master->foreground_process_group();
    // The shell leads its own session and process group; a job it runs gets a group of its own.
    return group && *group != state_->child->id();
}

Result<TerminalSession> spawn_session(const std::string& program, const std::optional<std::string>& working_dir,
                                      std::uint16_t rows, std::uint16_t cols) {
    return detail::spawn_session_with(program, working_dir, rows, cols, detail::start_detached_thread);
}

void SessionTestAccess::fail_while_holding(TerminalSession& session, Lock lock) {
    // The generic parameter lets one lambda serve both locks, whose contents differ in type. The
    // exception leaves through the lock, which breaks it, and is swallowed below.
    const auto fail = [](auto&) { throw std::runtime_error("failure injected while the lock is held"); };
    try {
        if (lock == Lock::Parser)
            session.state_->parser->with(fail);
        else
            session.state_->writer->with(fail);
    } catch (const std::runtime_error&) {
    }
}

bool SessionTestAccess::broken(const TerminalSession& session, Lock lock) {
    return lock == Lock::Parser ? session.state_->parser->broken() : session.state_->writer->broken();
}

}  // namespace terminal
