#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class OneLine;
class QLabel;
class SymbolButton;
class SymbolImage;

// One entry of a list in a section of the mode editor: a symbol in the secondary colour in a
// column 18 points wide, the entry's label on one line (shortened in the middle), an optional
// note in the caption font, and a borderless "Remove" button that reports the entry's key.
// Rows are reused for whichever entry they show now, so a click removes the entry shown at
// the time of the click.
class SectionListRow final : public QWidget {
public:
    explicit SectionListRow(std::function<void(const QString& key)> remove, QWidget* parent = nullptr);

    // Shows an entry. An empty note is left out; an empty tooltip shows none.
    void showEntry(const QString& key, const QString& symbol, const QString& label, const QString& toolTip = {},
                   const QString& note = {});

    const QString& key() const { return m_key; }
    QString symbol() const;
    QString label() const;
    QString note() const;
    SymbolButton* removeButton() const { return m_remove; }

private:
    QString m_key;
    SymbolImage* m_symbol;
    OneLine* m_label;
    QLabel* m_note;
    SymbolButton* m_remove;
};
