#pragma once

#include <QList>

#include <thread>
#include <type_traits>
#include <vector>

// Calls work(item) for every item, each on a thread of its own started for it, all of them
// at once, and returns when every call has finished, with the results in the order of the
// items: a call that hangs delays the result by its own time, not by the others'. work is
// called concurrently from those threads, so it must be safe to call that way, and it must
// not throw (an exception on one of the threads ends the program). No item, no thread.
template <class Item, class Work>
auto fanOut(const QList<Item>& items, const Work& work)
    -> QList<std::remove_cvref_t<std::invoke_result_t<const Work&, const Item&>>>
{
    using Result = std::remove_cvref_t<std::invoke_result_t<const Work&, const Item&>>;
    QList<Result> results(items.size());
    // Each thread writes only its own element, through a pointer taken before any thread
    // starts; the list itself is not touched again until all have been joined.
    Result* const slots = results.data();
    std::vector<std::thread> workers;
    workers.reserve(static_cast<size_t>(items.size()));
    for (qsizetype k = 0; k < items.size(); ++k)
        workers.emplace_back([&items, &work, slots, k] { slots[k] = work(items.at(k)); });
    for (std::thread& worker : workers)
        worker.join();
    return results;
}

// Calls work(group) for groups of the items and returns the results group by group. With
// `apart`, each item is a group of its own and the groups are worked on at once, one thread
// each (fanOut; a single item on this thread), so that one that hangs holds up only itself.
// Without it, all items are one group, worked on this thread: the way to go where a batch of
// all of them costs no more than one alone. No item, no call.
template <class Item, class Work>
auto fanOutOrTogether(const QList<Item>& items, bool apart, const Work& work)
    -> QList<std::remove_cvref_t<std::invoke_result_t<const Work&, const QList<Item>&>>>
{
    using Result = std::remove_cvref_t<std::invoke_result_t<const Work&, const QList<Item>&>>;
    if (items.isEmpty())
        return {};
    if (!apart || items.size() == 1)
        return QList<Result>{work(items)};
    return fanOut(items, [&work](const Item& item) { return work(QList<Item>{item}); });
}
