#include "account/panic_hook.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>

#include "account/crash_records.hpp"
#include "platform/process/crash_signals.hpp"
#include "vantorel_core/store/json_file.hpp"

namespace vantorel::account {

namespace {

// Set once by install_panic_hook, read by the terminate handler.
const std::filesystem::path* hook_file = nullptr;
std::terminate_handler previous_terminate = nullptr;

std::string demangled(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && plain ? std::string(plain.get()) : std::string(name);
}

// The record of the exception being handled (none when terminate was called without one).
void record_uncaught_exception() {
    std::string message = "panic";
    std::string location = "std::terminate";
    if (std::exception_ptr current = std::current_exception()) {
        if (const std::type_info* type = abi::__cxa_current_exception_type()) location = demangled(type->name());
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& error) {
            message = error.what();
        } catch (...) {
        }
    }
    report_panic(*hook_file, message, location, platform::process::stack_trace_text(2));
}

[[noreturn]] void on_terminate() {
    if (hook_file != nullptr && platform::process::claim_crash_record()) {
        try {
            record_uncaught_exception();
        } catch (...) {
            // Out of memory while recording: the record is lost, the usual report still follows.
        }
    }
    if (previous_terminate != nullptr) previous_terminate();
    std::abort();
}

}  // namespace

void report_panic(const std::filesystem::path& file, std::string_view message, std::string_view location,
                  std::string_view backtrace) {
    std::string stack(location);
    stack += '\n';
    stack += backtrace;
    record_crash(file, crash_kind_panic, crash_name_panic, message, stack);
}

void install_panic_hook() {
    static std::once_flag once;
    std::call_once(once, [] {
        hook_file = new std::filesystem::path(crash_pending_path());
        // The signal handler writes the same record as record_crash, its two texts filled in place.
        vantorel_core::Json head = vantorel_core::Json::object();
        head["errorType"] = crash_kind_panic;
        head["name"] = crash_name_panic;
        head["message"] = "";
        std::string text = vantorel_core::to_compact_json(head);  // ...,"message":""}
        platform::process::CrashLineTemplate line;
        line.before_message = text.substr(0, text.size() - 2);
        line.between = "\",\"stack\":\"";
        line.after_stack = "\"}";
        platform::process::install_crash_signal_record(*hook_file, line);
        previous_terminate = std::set_terminate(&on_terminate);
    });
}

}  // namespace vantorel::account
