#pragma once

#include <QLibrary>
#include <QString>

#include <mutex>
#include <optional>

// A shared library opened at its first use instead of when the program starts, for what the
// way to the tray icon does not need (GIO; an update's signature check and unpacking): loading
// and relocating it would otherwise lengthen every start. It is opened by its versioned name through the
// system's usual library search, as the program's own libraries are, and stays open.
//
// `Functions` is a table of function pointers, one member per function used, which `fill` sets
// (with QUORVANT_LAZY_RESOLVE) once the library is open, saying whether it found them all.
// Any thread: the library is opened and the table filled once.
template <typename Functions>
class LazyLibrary {
public:
    using Fill = bool (*)(QLibrary& library, Functions& table);

    LazyLibrary(QString name, int majorVersion, Fill fill)
        : m_library(std::move(name), majorVersion)
        , m_fill(fill)
    {
    }
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // The table; null when the library or one of its functions is missing.
    const Functions* functions()
    {
        std::call_once(m_opening, [this] {
            Functions table;
            if (m_library.load() && m_fill(m_library, table))
                m_table = table;
        });
        return m_table ? &*m_table : nullptr;
    }

    // Why functions() is null; empty when it is not.
    QString problem()
    {
        if (functions())
            return {};
        return m_library.isLoaded() ? QStringLiteral("%1 lacks a function it should have").arg(m_library.fileName())
                                    : m_library.errorString();
    }

private:
    QLibrary m_library;
    Fill m_fill;
    std::once_flag m_opening;
    std::optional<Functions> m_table;
};

// Sets `slot` to the function `symbol` of the open `library`; whether it was found.
template <typename Function>
bool resolveLazily(QLibrary& library, Function*& slot, const char* symbol)
{
    slot = reinterpret_cast<Function*>(library.resolve(symbol));
    return slot != nullptr;
}

// Sets the member `name` of `table` to the function `name` of `library`, with the type its header
// declares; whether it was found. The function is named only as text, so the program does not
// link against the library.
#define QUORVANT_LAZY_RESOLVE(library, table, name) resolveLazily<decltype(::name)>((library), (table).name, #name)
