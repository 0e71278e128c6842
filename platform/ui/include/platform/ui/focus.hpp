#pragma once
// A focus handle names one focusable thing of a window; elements track it so key events and focus follow
// them.

#include <cstdint>
#include <memory>

namespace platform::ui {

class FocusHandle {
  public:
    FocusHandle() = default;
    std::uint64_t id() const { return id_ ? *id_ : 0; }
    bool valid() const { return id_ != nullptr; }
    bool operator==(const FocusHandle& o) const { return id() == o.id(); }

  private:
    friend class Window;
    explicit FocusHandle(std::uint64_t id) : id_(std::make_shared<std::uint64_t>(id)) {}
    std::shared_ptr<const std::uint64_t> id_;
};

}  // namespace platform::ui
