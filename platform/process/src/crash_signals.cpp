#include "platform/process/crash_signals.hpp"

#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/process/descendants.hpp"
#include "platform/process/regular_file.hpp"

namespace platform::process {

namespace {

// Every signal whose default action is a core dump and that is no request to end (SIGQUIT is one: the end
// signals take it). A stray breakpoint or a refused system call is a crash like any other.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr const char* kSignalNames[] = {"SIGSEGV", "SIGBUS", "SIGFPE", "SIGILL", "SIGABRT", "SIGTRAP", "SIGSYS"};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr int kMaxFrames = 64;
constexpr std::size_t kLineCapacity = 8192;
constexpr std::size_t kAltStackBytes = 64 * 1024;

// Everything the handler reads is built at install and never changed or freed afterwards.
struct Prepared {
    std::string file;
    std::vector<std::string> folders;  // the file's ancestors, outermost first
    CrashLineTemplate line;
    struct sigaction previous[kSignalCount];
    void* alternate_stack = nullptr;
};

std::atomic<bool> crash_claimed{false};
Prepared* prepared = nullptr;

// A line assembled in a fixed buffer; what does not fit is dropped.
struct LineBuffer {
    char bytes[kLineCapacity];
    std::size_t size = 0;

    void put(char c) {
        if (size < kLineCapacity) bytes[size++] = c;
    }
    void put(const char* text, std::size_t length) {
        for (std::size_t i = 0; i < length; ++i) put(text[i]);
    }
    void put(const std::string& text) { put(text.data(), text.size()); }
    // The characters of a JSON string value (without the quotes).
    void put_escaped(const char* text) {
        for (; *text != '\0'; ++text) {
            unsigned char c = static_cast<unsigned char>(*text);
            if (c == '"' || c == '\\') {
                put('\\');
                put(static_cast<char>(c));
            } else if (c == '\n') {
                put("\\n", 2);
            } else if (c < 0x20) {
                const char* hex = "0123456789abcdef";
                put("\\u00", 4);
                put(hex[c >> 4]);
                put(hex[c & 0xF]);
            } else {
                put(static_cast<char>(c));
            }
        }
    }
    void put_hex(std::uintptr_t value) {
        char digits[2 * sizeof value];
        int count = 0;
        do {
            digits[count++] = "0123456789abcdef"[value & 0xF];
            value >>= 4;
        } while (value != 0);
        put("0x", 2);
        while (count > 0) put(digits[--count]);
    }
};

void write_all(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

// One record per process, so one buffer serves; kept off the small signal stack.
LineBuffer line;

void write_record(int index) {
    line.size = 0;
    const char* name = kSignalNames[index];
    line.put(prepared->line.before_message);
    line.put_escaped(name);
    line.put(prepared->line.between);
    line.put_escaped(name);
    void* frames[kMaxFrames];
    int count = ::backtrace(frames, kMaxFrames);
    for (int i = 0; i < count; ++i) {
        line.put("\\n", 2);
        line.put_hex(reinterpret_cast<std::uintptr_t>(frames[i]));
    }
    line.put(prepared->line.after_stack);
    if (line.size == kLineCapacity) line.size = kLineCapacity - 1;  // room for the line's end
    line.put('\n');

    for (const std::string& folder : prepared->folders) ::mkdir(folder.c_str(), 0777);
    int fd = open_regular_file(prepared->file.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (fd < 0) return;
    write_all(fd, line.bytes, line.size);
    ::close(fd);
}

void on_fatal_signal(int signal, siginfo_t* info, void*) {
    const int saved_errno = errno;
    int index = 0;
    while (index < kSignalCount && kSignals[index] != signal) ++index;
    if (index == kSignalCount || prepared == nullptr) return;
    if (claim_crash_record()) write_record(index);
    // Nothing the program started outlives its crash; a second fault on the way out does not walk again.
    static std::atomic<bool> descendants_ended{false};
    if (!descendants_ended.exchange(true)) kill_every_descendant_now();
    // Hand over: the previous action takes the signal again. A fault raised by the processor repeats when
    // the handler returns; a signal that was sent (raise, abort, kill) is sent once more, and it arrives as
    // soon as this handler returns, because the signal is blocked while it runs.
    ::sigaction(signal, &prepared->previous[index], nullptr);
    if (info == nullptr || info->si_code <= 0) ::raise(signal);
    errno = saved_errno;
}

}  // namespace

bool claim_crash_record() { return !crash_claimed.exchange(true); }

void install_crash_signal_record(const std::filesystem::path& file, const CrashLineTemplate& line) {
    static std::once_flag once;
    std::call_once(once, [&] {
        auto* ready = new Prepared;
        ready->file = file.string();
        for (std::filesystem::path folder = file.parent_path(); !folder.empty() && folder != folder.root_path();
             folder = folder.parent_path()) {
            ready->folders.insert(ready->folders.begin(), folder.string());
            if (folder == folder.parent_path()) break;
        }
        ready->line = line;
        // The stack walker loads its unwinder on its first call; that must never happen inside a handler.
        void* frames[4];
        ::backtrace(frames, 4);
        // A handler for a stack overflow needs a stack of its own; one is given to this thread unless it has one.
        stack_t current{};
        if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
            ready->alternate_stack = std::malloc(kAltStackBytes);
            stack_t alternate{};
            alternate.ss_sp = ready->alternate_stack;
            alternate.ss_size = kAltStackBytes;
            if (alternate.ss_sp != nullptr) ::sigaltstack(&alternate, nullptr);
        }
        prepared = ready;
        for (int i = 0; i < kSignalCount; ++i) {
            struct sigaction action{};
            action.sa_sigaction = &on_fatal_signal;
            action.sa_flags = SA_SIGINFO | SA_ONSTACK;
            sigemptyset(&action.sa_mask);
            ::sigaction(kSignals[i], &action, &ready->previous[i]);
        }
    });
}

std::string stack_trace_text(int skip) {
    void* frames[kMaxFrames];
    int count = ::backtrace(frames, kMaxFrames);
    std::string text;
    char** symbols = ::backtrace_symbols(frames, count);
    for (int i = 1 + skip; i < count; ++i) {
        if (!text.empty()) text += '\n';
        if (symbols != nullptr) {
            text += symbols[i];
        } else {
            char hex[2 + 2 * sizeof(void*) + 1];
            std::snprintf(hex, sizeof hex, "%p", frames[i]);
            text += hex;
        }
    }
    std::free(symbols);
    return text;
}

}  // namespace platform::process
