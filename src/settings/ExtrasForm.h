#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class ModeExtras;

// The mode editor's form state for "Also open with this mode": the text of the link field,
// the message under it and the names of the user's shortcuts once listed. It belongs to the
// editor rather than to a mode, so choosing another mode keeps the typed text, the message and
// the names; a new editor makes a new form.
//
// Creating it starts listing the shortcuts on a worker thread; the names arrive later on the
// main thread, and not at all once the form is gone. Main thread.
class ExtrasForm final : public QObject {
    Q_OBJECT
public:
    explicit ExtrasForm(ModeExtras& extras, QObject* parent = nullptr);

    const QString& newItem() const { return m_newItem; }
    void setNewItem(const QString& text);
    const std::optional<QString>& error() const { return m_error; }
    void setError(const std::optional<QString>& message);
    // Empty until the listing returns, and when it found none.
    const QStringList& shortcuts() const { return m_shortcuts; }
    void setShortcuts(const QStringList& names);

Q_SIGNALS:
    // Any of the three changed.
    void changed();

private:
    QString m_newItem;
    std::optional<QString> m_error;
    QStringList m_shortcuts;
};
