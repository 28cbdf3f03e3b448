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
