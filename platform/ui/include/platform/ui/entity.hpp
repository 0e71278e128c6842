#pragma once
// Entities: reference-counted state owned by the application, updated through update() and observed by
// windows.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <typeinfo>
#include <utility>

#include "platform/ui/events.hpp"

namespace platform::ui {

class App;
class Window;
template <class T>
class Context;
template <class T>
class WeakEntity;

namespace detail {
// Listeners get their event as a const reference, except key-down listeners, which may suppress the key's
// text.
template <class Event>
struct ListenerArgument {
    using type = const Event&;
};
template <>
struct ListenerArgument<KeyDownEvent> {
    using type = KeyDownEvent&;
};

struct EntitySlotBase {
    App* app = nullptr;
    std::uint64_t id = 0;
    bool updating = false;  // an update of this entity is running
    virtual ~EntitySlotBase() = default;
};
template <class T>
struct EntitySlot : EntitySlotBase {
    template <class... Args>
    explicit EntitySlot(Args&&... args) : value(std::forward<Args>(args)...) {}
    T value;
};
// Effects (notifications, deferred work) are flushed when the outermost update ends.
void begin_update(App& app);
void end_update(App& app);
void notify(App& app, std::uint64_t entity_id);
std::uint64_t next_entity_id(App& app);
// An update of an entity started while one of the same entity runs: two mutable accesses at once. Stops the
// program with a message naming the entity's type, in every build.
[[noreturn]] void reentered_update(const std::type_info& type);
}  // namespace detail

template <class T>
class Entity {
  public:
    Entity() = default;
    const T& read() const { return slot_->value; }
    std::uint64_t entity_id() const { return slot_ ? slot_->id : 0; }
    explicit operator bool() const { return slot_ != nullptr; }
    WeakEntity<T> downgrade() const;

    template <class F>
    decltype(auto) update(F&& f) const;

  private:
    friend class App;
    friend class WeakEntity<T>;
    friend class Context<T>;
    explicit Entity(std::shared_ptr<detail::EntitySlot<T>> slot) : slot_(std::move(slot)) {}
    std::shared_ptr<detail::EntitySlot<T>> slot_;
};

template <class T>
class WeakEntity {
  public:
    WeakEntity() = default;
    std::optional<Entity<T>> upgrade() const {
        if (auto s = slot_.lock()) {
            return Entity<T>(std::move(s));
        }
        return std::nullopt;
    }
    // Runs f when the entity still lives; a listener of a closed view does nothing.
    template <class F>
    bool update(F&& f) const {
        if (auto e = upgrade()) {
            e->update(std::forward<F>(f));
            return true;
        }
        return false;
    }

  private:
    friend class Entity<T>;
    std::weak_ptr<detail::EntitySlot<T>> slot_;
};

// What an entity's update (and a view's render) may do besides changing the value.
template <class T>
class Context {
  public:
    Context(App& app, std::weak_ptr<detail::EntitySlot<T>> slot, std::uint64_t id)
        : app_(app), slot_(std::move(slot)), id_(id) {}
    App& app() { return app_; }
    std::uint64_t entity_id() const { return id_; }
    // Asks every window showing this state for a new frame once the update ends.
    void notify() { detail::notify(app_, id_); }
    WeakEntity<T> weak_entity() const {
        WeakEntity<T> w;
        if (auto s = slot_.lock()) {
            w = Entity<T>(std::move(s)).downgrade();
        }
        return w;
    }
    // Wraps a listener that updates this entity; it holds only a weak handle.
    template <class Event, class F>
    std::function<void(typename detail::ListenerArgument<Event>::type, Window&)> listener(F f) const {
        WeakEntity<T> weak = weak_entity();
        return
            [weak, f = std::move(f)](typename detail::ListenerArgument<Event>::type event, Window& window) {
                weak.update([&](T& value, Context<T>& cx) { f(value, event, window, cx); });
            };
    }

  private:
    friend class Entity<T>;
    App& app_;
    std::weak_ptr<detail::EntitySlot<T>> slot_;
    std::uint64_t id_;
};

template <class T>
WeakEntity<T> Entity<T>::downgrade() const {
    WeakEntity<T> w;
    w.slot_ = slot_;
    return w;
}

template <class T>
template <class F>
decltype(auto) Entity<T>::update(F&& f) const {
    if (slot_->updating) detail::reentered_update(typeid(T));
    struct Scope {
        detail::EntitySlotBase& slot;
        explicit Scope(detail::EntitySlotBase& s) : slot(s) {
            slot.updating = true;
            detail::begin_update(*slot.app);
        }
        ~Scope() {
            slot.updating = false;
            detail::end_update(*slot.app);
        }
    } scope(*slot_);
    Context<T> cx(*slot_->app, slot_, slot_->id);
    return f(slot_->value, cx);
}

}  // namespace platform::ui
