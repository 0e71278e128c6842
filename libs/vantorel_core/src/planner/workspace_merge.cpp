#include "vantorel_core/planner/workspace_merge.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "vantorel_core/log/log.hpp"

namespace vantorel_core {

namespace {

constexpr std::string_view log_target = "vantorel";

// Above this many cells the middle of two lists is not aligned item by item: its items all count as changed.
constexpr std::size_t max_alignment_cells = std::size_t{1} << 22;

// For each item of `from`, the index of the same item in `to` along the longest common subsequence of the
// two lists; none for an item `to` does not keep. The common head and tail are matched first, so the usual
// edit (one item added, changed or removed) costs no table at all.
template <class T, class Equal>
std::vector<std::optional<std::size_t>> align(const std::vector<T>& from, const std::vector<T>& to, Equal equal) {
    std::vector<std::optional<std::size_t>> match(from.size());
    std::size_t head = 0;
    while (head < from.size() && head < to.size() && equal(from[head], to[head])) {
        match[head] = head;
        ++head;
    }
    std::size_t tail = 0;
    while (tail < from.size() - head && tail < to.size() - head &&
           equal(from[from.size() - 1 - tail], to[to.size() - 1 - tail])) {
        match[from.size() - 1 - tail] = to.size() - 1 - tail;
        ++tail;
    }
    const std::size_t rows = from.size() - head - tail;
    const std::size_t columns = to.size() - head - tail;
    if (rows == 0 || columns == 0 || rows * columns > max_alignment_cells) return match;
    // lengths[r][c]: the longest common subsequence of the middles' suffixes from r and from c.
    std::vector<std::uint32_t> lengths((rows + 1) * (columns + 1), 0);
    auto at = [&](std::size_t r, std::size_t c) -> std::uint32_t& { return lengths[r * (columns + 1) + c]; };
    for (std::size_t r = rows; r-- > 0;) {
        for (std::size_t c = columns; c-- > 0;) {
            at(r, c) = equal(from[head + r], to[head + c]) ? at(r + 1, c + 1) + 1 : std::max(at(r + 1, c), at(r, c + 1));
        }
    }
    for (std::size_t r = 0, c = 0; r < rows && c < columns;) {
        if (equal(from[head + r], to[head + c])) {
            match[head + r] = head + c;
            ++r;
            ++c;
        } else if (at(r + 1, c) >= at(r, c + 1)) {
            ++r;
        } else {
            ++c;
        }
    }
    return match;
}

// --- Todos and events: lists without ids ------------------------------------------------------------------

template <class T>
struct ListEdits {
    std::vector<std::pair<std::size_t, const T*>> changed;  // base index → the item it became
    std::vector<std::size_t> removed;                        // base indexes
    // Added items, each after a base index (none: before every base item).
    std::vector<std::pair<std::optional<std::size_t>, const T*>> added;
};

// The edits that turn `base` into `mine`: between two items both keep, removed and added items are paired up
// in order as changed ones, and the rest are removals or additions.
template <class T>
ListEdits<T> list_edits(const std::vector<T>& base, const std::vector<T>& mine) {
    ListEdits<T> edits;
    const auto kept = align(base, mine, std::equal_to<T>{});
    std::size_t b = 0;
    std::size_t m = 0;
    std::optional<std::size_t> last_base;
    while (b < base.size() || m < mine.size()) {
        std::size_t b_end = b;
        while (b_end < base.size() && !kept[b_end]) ++b_end;
        const std::size_t m_end = b_end < base.size() ? *kept[b_end] : mine.size();
        const std::size_t pairs = std::min(b_end - b, m_end - m);
        for (std::size_t i = 0; i < pairs; ++i) edits.changed.emplace_back(b + i, &mine[m + i]);
        for (std::size_t i = b + pairs; i < b_end; ++i) edits.removed.push_back(i);
        if (b_end > b) last_base = b_end - 1;
        for (std::size_t j = m + pairs; j < m_end; ++j) edits.added.emplace_back(last_base, &mine[j]);
        if (b_end == base.size()) break;
        last_base = b_end;
        b = b_end + 1;
        m = m_end + 1;
    }
    return edits;
}

enum class ListKind { Todos, Events };

template <class T>
std::vector<T> merge_list(const std::vector<T>& base, const std::vector<T>& mine, std::vector<T> theirs,
                          ListKind kind) {
    const ListEdits<T> edits = list_edits(base, mine);
    if (edits.changed.empty() && edits.removed.empty() && edits.added.empty()) return theirs;
    // Where each base item is in the file now; none when another writer removed, changed or moved it.
    const auto in_theirs = align(base, theirs, std::equal_to<T>{});
    // The file's items that stand for no base item: the other writers' additions, changes and moves. Each
    // may be claimed once, as the place a base item was moved to or as an edit both sides made alike.
    std::vector<bool> claimed(theirs.size(), false);
    for (const auto& at : in_theirs)
        if (at) claimed[*at] = true;
    auto claim = [&](const T& value) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < theirs.size(); ++i) {
            if (claimed[i] || !(theirs[i] == value)) continue;
            claimed[i] = true;
            return i;
        }
        return std::nullopt;
    };
    // Where base item `index` is in the file: at its aligned place, or where another writer moved it.
    auto find_base = [&](std::size_t index) -> std::optional<std::size_t> {
        if (in_theirs[index]) return in_theirs[index];
        return claim(base[index]);
    };

    std::vector<bool> removed(theirs.size(), false);
    // Items of `mine` put in place of nothing in the file, each after a base index (none: first).
    std::vector<std::pair<std::optional<std::size_t>, const T*>> placed = edits.added;
    for (const auto& [index, item] : edits.changed) {
        if (const std::optional<std::size_t> at = find_base(index)) {
            theirs[*at] = *item;
            continue;
        }
        // Another writer changed or removed the item too. What this writer made of it is kept beside where
        // the item was, unless the file holds the same already; only a removal gives way to a change.
        if (claim(*item)) continue;
        if (kind == ListKind::Todos) {
            log::info(log_target, "워크스페이스 병합: 다른 곳에서도 바뀐 할 일은 이쪽 것을 곁에 둠");
        } else {
            log::info(log_target, "워크스페이스 병합: 다른 곳에서도 바뀐 이벤트는 이쪽 것을 곁에 둠");
        }
        placed.emplace_back(index == 0 ? std::nullopt : std::optional<std::size_t>(index - 1), item);
    }
    for (std::size_t index : edits.removed) {
        if (const std::optional<std::size_t> at = find_base(index)) removed[*at] = true;
    }
    // A placed item goes after the nearest earlier base item that the file still has, in the order of `mine`.
    std::vector<std::vector<const T*>> before(theirs.size() + 1);
    for (const auto& [after, item] : placed) {
        std::size_t slot = 0;
        for (std::optional<std::size_t> anchor = after; anchor;) {
            if (in_theirs[*anchor]) {
                slot = *in_theirs[*anchor] + 1;
                break;
            }
            anchor = *anchor == 0 ? std::nullopt : std::optional<std::size_t>(*anchor - 1);
        }
        before[slot].push_back(item);
    }
    std::vector<T> out;
    out.reserve(theirs.size() + placed.size());
    for (std::size_t i = 0; i <= theirs.size(); ++i) {
        std::sort(before[i].begin(), before[i].end());
        for (const T* item : before[i]) out.push_back(*item);
        if (i < theirs.size() && !removed[i]) out.push_back(std::move(theirs[i]));
    }
    return out;
}

// --- Cards: matched by id ---------------------------------------------------------------------------------

struct CardPlace {
    std::size_t column = 0;
    std::size_t position = 0;
};

std::unordered_map<std::uint64_t, CardPlace> card_places(const KanbanBoard& board) {
    std::unordered_map<std::uint64_t, CardPlace> places;
    for (std::size_t c = 0; c < board.columns.size(); ++c) {
        const auto& cards = board.columns[c].cards;
        for (std::size_t p = 0; p < cards.size(); ++p) places.try_emplace(cards[p].id, CardPlace{c, p});
    }
    return places;
}

// The cards of `mine` that moved: to another column, or out of the order the cards both copies hold in
// one column keep.
std::unordered_set<std::uint64_t> moved_cards(const KanbanBoard& base, const KanbanBoard& mine,
                                              const std::unordered_map<std::uint64_t, CardPlace>& base_places) {
    std::unordered_set<std::uint64_t> moved;
    for (std::size_t c = 0; c < mine.columns.size(); ++c) {
        std::vector<std::uint64_t> now;
        for (const KanbanCard& card : mine.columns[c].cards) {
            auto found = base_places.find(card.id);
            if (found == base_places.end()) continue;
            if (found->second.column == c) {
                now.push_back(card.id);
            } else {
                moved.insert(card.id);
            }
        }
        std::vector<std::uint64_t> before;
        if (c < base.columns.size()) {
            const std::unordered_set<std::uint64_t> here(now.begin(), now.end());
            for (const KanbanCard& card : base.columns[c].cards)
                if (here.count(card.id)) before.push_back(card.id);
        }
        // Aligned from the base's order, as the lists are, so that where two readings fit (b moved after c,
        // or c moved before b) the card read as moved is the one a list would read as moved too.
        const auto kept = align(before, now, std::equal_to<std::uint64_t>{});
        std::vector<bool> stayed(now.size(), false);
        for (const auto& at : kept)
            if (at) stayed[*at] = true;
        for (std::size_t i = 0; i < now.size(); ++i)
            if (!stayed[i]) moved.insert(now[i]);
    }
    return moved;
}

// Takes the card with `id` out of the board; none when no column holds it.
std::optional<KanbanCard> take_card(KanbanBoard& board, std::uint64_t id) {
    for (KanbanColumn& column : board.columns) {
        auto found = std::find_if(column.cards.begin(), column.cards.end(), [&](const KanbanCard& c) { return c.id == id; });
        if (found == column.cards.end()) continue;
        KanbanCard card = std::move(*found);
        column.cards.erase(found);
        return card;
    }
    return std::nullopt;
}

KanbanCard* find_card(KanbanBoard& board, std::uint64_t id) {
    for (KanbanColumn& column : board.columns)
        for (KanbanCard& card : column.cards)
            if (card.id == id) return &card;
    return nullptr;
}

// Puts `card` into `column` of `board` after the nearest card that comes before it in `mine_cards` and is in
// that column of the board too (ids of added cards translated through `new_ids`); first when there is none.
void place_card(KanbanBoard& board, std::size_t column, KanbanCard card, const std::vector<KanbanCard>& mine_cards,
                std::size_t mine_position, const std::unordered_map<std::uint64_t, std::uint64_t>& new_ids) {
    auto& cards = board.columns[column].cards;
    std::size_t insert_at = 0;
    for (std::size_t p = mine_position; p-- > 0;) {
        std::uint64_t id = mine_cards[p].id;
        if (auto renamed = new_ids.find(id); renamed != new_ids.end()) id = renamed->second;
        auto found = std::find_if(cards.begin(), cards.end(), [&](const KanbanCard& c) { return c.id == id; });
        if (found != cards.end()) {
            insert_at = static_cast<std::size_t>(found - cards.begin()) + 1;
            break;
        }
    }
    cards.insert(cards.begin() + static_cast<std::ptrdiff_t>(insert_at), std::move(card));
}

bool same_content(const KanbanCard& a, const KanbanCard& b) { return a.title == b.title && a.label == b.label; }

void merge_cards(const KanbanBoard& base, const KanbanBoard& mine, KanbanBoard& theirs, WorkspaceMerge& out) {
    const auto base_places = card_places(base);
    const auto mine_places = card_places(mine);
    auto base_card = [&](const CardPlace& place) -> const KanbanCard& {
        return base.columns[place.column].cards[place.position];
    };

    // A card removed here goes, unless another writer changed it meanwhile: a removal gives way to a change.
    for (const auto& [id, place] : base_places) {
        if (mine_places.count(id)) continue;
        const KanbanCard* there = find_card(theirs, id);
        if (there == nullptr) continue;
        if (!same_content(*there, base_card(place))) {
            log::info(log_target, "워크스페이스 병합: 다른 곳에서 바뀐 카드 #{}는 지우지 않음", id);
            continue;
        }
        (void)take_card(theirs, id);
    }

    const auto moved = moved_cards(base, mine, base_places);
    std::unordered_map<std::uint64_t, std::uint64_t>& new_ids = out.card_ids;
    for (std::size_t c = 0; c < mine.columns.size(); ++c) {
        const auto& cards = mine.columns[c].cards;
        for (std::size_t p = 0; p < cards.size(); ++p) {
            const KanbanCard& card = cards[p];
            // How the card reaches the file: as a new card (added here, or this writer's copy of a card both
            // sides changed), as the card itself put back (changed or moved here, removed there), or moved.
            enum class Placing { New, PutBack, Move } placing = Placing::Move;
            if (auto was = base_places.find(card.id); was == base_places.end()) {
                placing = Placing::New;
            } else {
                const KanbanCard& before = base_card(was->second);
                const bool changed = !same_content(card, before);
                KanbanCard* there = find_card(theirs, card.id);
                if (there == nullptr) {
                    if (!changed && !moved.count(card.id)) continue;
                    log::info(log_target, "워크스페이스 병합: 다른 곳에서 지운 카드 #{}는 이쪽 것으로 남김", card.id);
                    placing = Placing::PutBack;
                } else if (changed && !same_content(*there, before) && !same_content(*there, card)) {
                    log::info(log_target, "워크스페이스 병합: 다른 곳에서도 바뀐 카드 #{}는 이쪽 것을 곁에 둠", card.id);
                    placing = Placing::New;
                } else {
                    if (changed) {
                        there->title = card.title;
                        there->label = card.label;
                    }
                    if (!moved.count(card.id)) continue;
                }
            }
            if (c >= theirs.columns.size()) {
                log::info(log_target, "워크스페이스 병합: 없는 칼럼 {}(으)로 가는 카드 #{}는 버림", c, card.id);
                if (placing != Placing::Move) out.dropped_cards.push_back(card.id);
                continue;
            }
            switch (placing) {
                case Placing::New: {
                    const std::uint64_t id = theirs.next_id++;
                    new_ids.emplace(card.id, id);
                    place_card(theirs, c, KanbanCard{id, card.title, card.label}, cards, p, new_ids);
                    break;
                }
                case Placing::PutBack:
                    // No card of the file holds the number: it was handed out once, to this card.
                    theirs.next_id = std::max(theirs.next_id, card.id + 1);
                    place_card(theirs, c, card, cards, p, new_ids);
                    break;
                case Placing::Move:
                    place_card(theirs, c, *take_card(theirs, card.id), cards, p, new_ids);
                    break;
            }
        }
    }
}

}  // namespace

WorkspaceMerge merge_workspace_edits(const WorkspaceStore& base, const WorkspaceStore& mine, WorkspaceStore theirs) {
    WorkspaceMerge out;
    if (mine == base) {
        out.store = std::move(theirs);
        return out;
    }
    theirs.todos = merge_list(base.todos, mine.todos, std::move(theirs.todos), ListKind::Todos);
    theirs.events = merge_list(base.events, mine.events, std::move(theirs.events), ListKind::Events);
    merge_cards(base.kanban, mine.kanban, theirs.kanban, out);
    out.store = std::move(theirs);
    return out;
}

WorkspaceStore merge_workspace_changes(const WorkspaceStore& base, const WorkspaceStore& mine, WorkspaceStore theirs) {
    return merge_workspace_edits(base, mine, std::move(theirs)).store;
}

WorkspaceStore carry_later_edits(const WorkspaceStore& handed, const WorkspaceStore& shown, const WorkspaceMerge& merged) {
    if (shown == handed) return merged.store;
    // Ids no card of the merged store holds, taken from the top down, for the cards the merge placed nowhere
    // (their old numbers may be other writers' cards now) and for the cards added since the hand-over (the
    // merge below gives them the file's next ids anyway).
    std::unordered_set<std::uint64_t> taken;
    for (const KanbanColumn& column : merged.store.kanban.columns)
        for (const KanbanCard& card : column.cards) taken.insert(card.id);
    for (const auto& [from, to] : merged.card_ids) taken.insert(to);
    std::uint64_t spare = UINT64_MAX;
    auto next_spare = [&] {
        while (taken.count(spare)) --spare;
        taken.insert(spare);
        return spare;
    };
    std::unordered_map<std::uint64_t, std::uint64_t> renamed = merged.card_ids;
    for (std::uint64_t id : merged.dropped_cards) renamed[id] = next_spare();

    WorkspaceStore base = handed;
    std::unordered_set<std::uint64_t> handed_ids;
    for (KanbanColumn& column : base.kanban.columns) {
        for (KanbanCard& card : column.cards) {
            handed_ids.insert(card.id);
            if (auto found = renamed.find(card.id); found != renamed.end()) card.id = found->second;
        }
    }
    WorkspaceStore mine = shown;
    for (KanbanColumn& column : mine.kanban.columns) {
        for (KanbanCard& card : column.cards) {
            if (!handed_ids.count(card.id)) {
                card.id = next_spare();
            } else if (auto found = renamed.find(card.id); found != renamed.end()) {
                card.id = found->second;
            }
        }
    }
    // The edits are told by the items, not by the board's counter.
    mine.kanban.next_id = base.kanban.next_id;
    return merge_workspace_changes(base, mine, merged.store);
}

}  // namespace vantorel_core
