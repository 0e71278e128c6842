/*
 * Members live in one vector in insertion order, and a table of positions beside it finds a key by
 * its hash once there are more than eight. Lookups, insertions and erasures go through one search,
 * which walks the vector while the table is empty and probes the table otherwise. An insertion
 * searches first, appends only a missing key and then enters it in the table. An erasure closes
 * the gap in the vector and rebuilds the table, because the positions behind the gap have shifted.
 */
#pragma once
// The object type of the program's JSON: members kept in the order they were added, like
// nlohmann::ordered_map (whose interface it has, so nlohmann::basic_json can use it), with a hash index
// beside them so that finding or adding a key costs the same in an object of 200,000 keys as in one of
// three. Small objects, the common case, are searched in place and carry no index.

#include <nlohmann/json.hpp>

#include <compare>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace vantorel_core {

// Key must convert to std::string_view, since hashing and comparing both go through that view.
// IgnoredLess only fills the comparator place among the template arguments that basic_json hands
// to its object type. Iterators and references follow the vector's rules: adding a member may
// reallocate and invalidate them, and erasing one shifts those behind it.
template <class Key, class T, class IgnoredLess = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
class IndexedOrderedMap {
public:
    using key_type = Key;
    using mapped_type = T;
    using Container = std::vector<std::pair<const Key, T>, Allocator>;
    using iterator = typename Container::iterator;
    using const_iterator = typename Container::const_iterator;
    using size_type = typename Container::size_type;
    using difference_type = typename Container::difference_type;
    using value_type = typename Container::value_type;
    using reference = typename Container::reference;
    using const_reference = typename Container::const_reference;
    using allocator_type = Allocator;
    using key_compare = std::equal_to<>;

    IndexedOrderedMap() noexcept(noexcept(Container())) = default;
    explicit IndexedOrderedMap(const Allocator& alloc) : items_(alloc) {}
    // The first of several equal keys wins: {a:1, b:2, a:3} gives a:1, b:2.
    template <class It>
    IndexedOrderedMap(It first, It last, const Allocator& alloc = Allocator()) : items_(alloc) {
        for (; first != last; ++first) insert(value_type(*first));
    }
    IndexedOrderedMap(std::initializer_list<value_type> init, const Allocator& alloc = Allocator())
        : IndexedOrderedMap(init.begin(), init.end(), alloc) {}

    // The slots hold positions, not addresses, so a copied index fits the copied members without a
    // rebuild.
    IndexedOrderedMap(const IndexedOrderedMap&) = default;
    IndexedOrderedMap(IndexedOrderedMap&&) noexcept = default;
    IndexedOrderedMap& operator=(const IndexedOrderedMap&) = default;
    IndexedOrderedMap& operator=(IndexedOrderedMap&&) noexcept = default;

    iterator begin() noexcept { return items_.begin(); }
    iterator end() noexcept { return items_.end(); }
    const_iterator begin() const noexcept { return items_.begin(); }
    const_iterator end() const noexcept { return items_.end(); }
    const_iterator cbegin() const noexcept { return items_.cbegin(); }
    const_iterator cend() const noexcept { return items_.cend(); }
    auto rbegin() noexcept { return items_.rbegin(); }
    auto rend() noexcept { return items_.rend(); }
    auto rbegin() const noexcept { return items_.rbegin(); }
    auto rend() const noexcept { return items_.rend(); }

    size_type size() const noexcept { return items_.size(); }
    bool empty() const noexcept { return items_.empty(); }
    size_type max_size() const noexcept { return items_.max_size(); }
    // nlohmann tells its ordered map apart by this member; the answer is the members' room.
    size_type capacity() const noexcept { return items_.capacity(); }
    // Makes room for members only; the index still grows as they are added.
    void reserve(size_type count) { items_.reserve(count); }
    // Both vectors must be emptied together, as a slot left behind would point past the end of the
    // members. Empty slots also send the next search back to the plain walk.
    void clear() noexcept {
        items_.clear();
        slots_.clear();
    }
    void swap(IndexedOrderedMap& other) noexcept {
        items_.swap(other.items_);
        slots_.swap(other.slots_);
    }

    reference front() { return items_.front(); }
    reference back() { return items_.back(); }
    const_reference front() const { return items_.front(); }
    const_reference back() const { return items_.back(); }

    // An existing key keeps its value, and the result is its iterator with false; `t` is then not
    // moved from.
    std::pair<iterator, bool> emplace(const key_type& key, T&& t) { return emplace_member(key, std::move(t)); }

    // Takes other key types that compare with Key through the transparent key_compare, so the
    // search needs no temporary Key; one is built only when the member is added.
    template <class KeyType, nlohmann::detail::enable_if_t<
                                 nlohmann::detail::is_usable_as_key_type<key_compare, key_type, KeyType>::value, int> = 0>
    std::pair<iterator, bool> emplace(KeyType&& key, T&& t) {
        return emplace_member(std::forward<KeyType>(key), std::move(t));
    }

    // A missing key is added at the end with a value-initialised T. The reference holds only until
    // the members are next reallocated or shifted.
    T& operator[](const key_type& key) { return emplace(key, T{}).first->second; }

    template <class KeyType, nlohmann::detail::enable_if_t<
                                 nlohmann::detail::is_usable_as_key_type<key_compare, key_type, KeyType>::value, int> = 0>
    T& operator[](KeyType&& key) {
        return emplace(std::forward<KeyType>(key), T{}).first->second;
    }

    // A const map cannot add the key, so a missing one throws std::out_of_range here.
    const T& operator[](const key_type& key) const { return at(key); }

    template <class KeyType, nlohmann::detail::enable_if_t<
                                 nlohmann::detail::is_usable_as_key_type<key_compare, key_type, KeyType>::value, int> = 0>
    const T& operator[](KeyType&& key) const {
        return at(std::forward<KeyType>(key));
    }

    T& at(const key_type& key) { return at_position(position_of(key)); }
    const T& at(const key_type& key) const { return at_position(position_of(key)); }

    template <class KeyType, nlohmann::detail::enable_if_t<
                                 nlohmann::detail::is_usable_as_key_type<key_compare, key_type, KeyType>::value, int> = 0>
    T& at(KeyType&& key) {
        return at_position(position_of(key));
    }

    template <class KeyType, nlohmann::detail::enable_if_t<
                                 nlohmann::detail::is_usable_as_key_type<key_compare, key_type, KeyType>::value, int> = 0>
    const T& at(KeyType&& key) const {
        return at_position(position_of(key));
    }

    size_type erase(const key_type& key) { return erase_key(key); }

    template <class KeyType, nlohmann::detail::enable_if_t<
                                 nlohmann::detail::is_usable_as_key_type<key_compare, key_type, KeyType>::value, int> = 0>
    size_type erase(KeyType&& key) {
        return erase_key(key);
    }

    iterator erase(iterator pos) { return erase(pos, std::next(pos)); }

    // Costs time in proportion to the whole map, since the index is rebuilt after the members have
    // moved. Removing several neighbours as one range therefore rebuilds once instead of once per
    // member.
    iterator erase(iterator first, iterator last) {
        // With nothing to remove, the loop below would destroy each member and then rebuild it
        // from itself.
        if (first == last) return first;
        const auto removed = std::distance(first, last);
        const auto offset = std::distance(items_.begin(), first);
        // The keys are const, so each later member is rebuilt in place over the one it replaces.
        for (auto it = first; std::next(it, removed) != items_.end(); ++it) {
            it->~value_type();
            // Erasing b and c from [a, b, c, d, e] puts d in b's place and e in c's; the resize
            // then drops the two moved-from members at the end. The value is moved, but the const
            // key is copied.
            new (&*it) value_type{std::move(*std::next(it, removed))};
        }
        items_.resize(items_.size() - static_cast<size_type>(removed));
        rebuild_index();
        return items_.begin() + offset;
    }

    size_type count(const key_type& key) const { return position_of(key) == npos ? 0 : 1; }

    template <class KeyType, nlohmann::detail::enable_if_t<
                                 nlohmann::detail::is_usable_as_key_type<key_compare, key_type, KeyType>::value, int> = 0>
    size_type count(KeyType&& key) const {
        return position_of(key) == npos ? 0 : 1;
    }

    bool contains(std::string_view key) const { return position_of(key) != npos; }

    iterator find(const key_type& key) { return iterator_at(position_of(key)); }
    const_iterator find(const key_type& key) const { return const_iterator_at(position_of(key)); }

    template <class KeyType, nlohmann::detail::enable_if_t<
                                 nlohmann::detail::is_usable_as_key_type<key_compare, key_type, KeyType>::value, int> = 0>
    iterator find(KeyType&& key) {
        return iterator_at(position_of(key));
    }

    template <class KeyType, nlohmann::detail::enable_if_t<
                                 nlohmann::detail::is_usable_as_key_type<key_compare, key_type, KeyType>::value, int> = 0>
    const_iterator find(KeyType&& key) const {
        return const_iterator_at(position_of(key));
    }

    // The key is const inside the pair, so it is copied while the value is moved.
    std::pair<iterator, bool> insert(value_type&& value) { return emplace(value.first, std::move(value.second)); }

    std::pair<iterator, bool> insert(const value_type& value) {
        const std::size_t found = position_of(value.first);
        if (found != npos) return {items_.begin() + static_cast<difference_type>(found), false};
        items_.push_back(value);
        index_last();
        return {std::prev(items_.end()), true};
    }

    template <typename InputIt>
    using require_input_iter = typename std::enable_if<std::is_convertible<
        typename std::iterator_traits<InputIt>::iterator_category, std::input_iterator_tag>::value>::type;

    template <typename InputIt, typename = require_input_iter<InputIt>>
    void insert(InputIt first, InputIt last) {
        for (auto it = first; it != last; ++it) insert(*it);
    }

    // Members compare in order, as they do in nlohmann::ordered_map.
    friend bool operator==(const IndexedOrderedMap& a, const IndexedOrderedMap& b) { return a.items_ == b.items_; }
    friend bool operator<(const IndexedOrderedMap& a, const IndexedOrderedMap& b) { return a.items_ < b.items_; }
    friend auto operator<=>(const IndexedOrderedMap& a, const IndexedOrderedMap& b) { return a.items_ <=> b.items_; }

private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    // Up to this many members a search walks them; past it the index is built.
    static constexpr std::size_t unindexed_members = 8;
    // A slot holds a member's position plus one; zero marks an empty slot.
    using Slot = std::uint32_t;

    static std::size_t hash_of(std::string_view key) { return std::hash<std::string_view>{}(key); }

    // Gives the member's position in `items_`, or npos. The probe ends only at a match or an empty
    // slot, so it relies on the index never being full, which index_last ensures by keeping it at
    // most half full.
    template <class KeyType>
    std::size_t position_of(const KeyType& key) const {
        const std::string_view wanted(key);
        if (slots_.empty()) {
            for (std::size_t i = 0; i < items_.size(); ++i)
                if (std::string_view(items_[i].first) == wanted) return i;
            return npos;
        }
        // The slot count is a power of two, so the mask stands in for a remainder: with 64 slots
        // it is 63, and a probe at slot 63 goes on at 0.
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash_of(wanted) & mask;; at = (at + 1) & mask) {
            const Slot slot = slots_[at];
            if (slot == 0) return npos;
            // Different keys can share a slot's hash or probe path, so the key itself decides.
            if (std::string_view(items_[slot - 1].first) == wanted) return slot - 1;
        }
    }

    template <class KeyType>
    std::pair<iterator, bool> emplace_member(KeyType&& key, T&& t) {
        const std::size_t found = position_of(key);
        if (found != npos) return {items_.begin() + static_cast<difference_type>(found), false};
        // The key and value are forwarded only after the search has missed, and the new member
        // must be appended before index_last, which indexes the last position.
        items_.emplace_back(std::forward<KeyType>(key), std::move(t));
        index_last();
        return {std::prev(items_.end()), true};
    }

    template <class KeyType>
    size_type erase_key(const KeyType& key) {
        const std::size_t found = position_of(key);
        if (found == npos) return 0;
        erase(items_.begin() + static_cast<difference_type>(found));
        return 1;
    }

    T& at_position(std::size_t position) {
        if (position == npos) throw std::out_of_range("key not found");
        return items_[position].second;
    }
    const T& at_position(std::size_t position) const {
        if (position == npos) throw std::out_of_range("key not found");
        return items_[position].second;
    }
    iterator iterator_at(std::size_t position) {
        return position == npos ? items_.end() : items_.begin() + static_cast<difference_type>(position);
    }
    const_iterator const_iterator_at(std::size_t position) const {
        return position == npos ? items_.end() : items_.begin() + static_cast<difference_type>(position);
    }

    // Needs a built index with a free slot, and a member not yet in it, as no check for duplicates
    // is made.
    void place(std::size_t position) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = hash_of(items_[position].first) & mask;
        while (slots_[at] != 0) at = (at + 1) & mask;
        slots_[at] = static_cast<Slot>(position + 1);
    }

    // Indexes the member just added, growing the index to keep it at most half full.
    void index_last() {
        if (items_.size() <= unindexed_members) return;
        // The rebuild already covers the new member, so placing it as well would give it two
        // slots. An index of 64 slots lasts through 32 members; the 33rd makes it grow.
        if (slots_.empty() || items_.size() * 2 > slots_.size()) {
            rebuild_index();
            return;
        }
        place(items_.size() - 1);
    }

    // Starts afresh from `items_`, so it serves growth and erasure alike. At eight members or
    // fewer it drops the index, returning the map to plain walks.
    void rebuild_index() {
        slots_.clear();
        if (items_.size() <= unindexed_members) {
            slots_.shrink_to_fit();
            return;
        }
        // Doubles until there are at least four slots per member: 9 members need 36 and get 64, 33
        // need 132 and get 256. Starting at most a quarter full leaves space for additions before
        // the next rebuild.
        std::size_t room = 16;
        while (room < items_.size() * 4) room *= 2;
        slots_.assign(room, 0);
        for (std::size_t i = 0; i < items_.size(); ++i) place(i);
    }

    Container items_;
    // Empty while there are at most eight members; past that, it has one filled slot for each
    // member. Any change to the positions in `items_` must be followed by an update here.
    std::vector<Slot> slots_;
};

}  // namespace vantorel_core
