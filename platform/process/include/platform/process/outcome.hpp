#pragma once
// What the process layer gives back: a value or the operating system's error (its code and text).

#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace platform::process {

struct SystemError {
    int code = 0;         // the errno value, 0 when the failure has no system code
    std::string message;  // for example "No such file or directory (os error 2)"
};

// The error for an errno value, in the form "<text> (os error <code>)".
SystemError system_error(int code);

template <class T>
class [[nodiscard]] Outcome {
  public:
    Outcome(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Outcome(SystemError error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const SystemError& error() const { return std::get<1>(state_); }

  private:
    std::variant<T, SystemError> state_;
};

// Success or an error, for operations that give nothing else.
template <>
class [[nodiscard]] Outcome<void> {
  public:
    Outcome() = default;
    Outcome(SystemError error) : error_(std::move(error)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const SystemError& error() const { return error_; }

  private:
    SystemError error_;
    bool failed_ = false;
};

}  // namespace platform::process
