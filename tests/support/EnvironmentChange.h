/*
 * Keeps what each variable held before its first change; the destructor restores that value, or
 * unsets a variable that was not set.
 */
#pragma once

#include <QByteArray>
#include <QHash>

#include <optional>

// Sets environment variables for the test's lifetime and puts the old values back after it.
class EnvironmentChange {
public:
    EnvironmentChange() = default;
    EnvironmentChange(const EnvironmentChange&) = delete;
    EnvironmentChange& operator=(const EnvironmentChange&) = delete;

    void set(const char* name, const QByteArray& value)
    {
        // Only the first change saves: after setting A to 1 and then 2, the saved value is still
        // the one from before both.
        if (!m_saved.contains(name))
            m_saved.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qputenv(name, value);
    }
    ~EnvironmentChange()
    {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
        }
    }

private:
    QHash<QByteArray, std::optional<QByteArray>> m_saved;
};
