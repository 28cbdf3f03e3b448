#pragma once

#include "modes/Mode.h"
#include "settings/SectionChange.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class FormGroup;
class QLabel;
class QPushButton;
class SectionListRow;

// The body of one section of the mode editor: its rows on a card, and under the card the
// section's caption where it has one. The editor draws the section's title above it.
//
// A section shows the mode of the last refresh() and writes nothing back on its own: each
// edit of the user goes out once through the editor's change function, which changes the
// stored mode and refreshes the section again. Main thread.
class ModeSection : public QWidget {
public:
    // Brings every row in step with `mode`; never writes back.
    virtual void refresh(const Mode& mode) = 0;

    // The mode of the last refresh.
    const Mode& shownMode() const { return m_mode; }
    FormGroup* group() const { return m_group; }

protected:
    ModeSection(SectionChange change, QWidget* parent);

    // Hands one edit to the editor, which writes the mode with it.
    void write(const std::function<void(Mode&)>& edit) const;
    // Remembers the mode a refresh shows.
    void setShownMode(const Mode& mode) { m_mode = mode; }

    // A caption under the card: caption font, secondary colour, wrapping as far as it needs.
    QLabel* addCaption(const QString& text);
    // A button that never takes Return over from the field being typed in.
    static QPushButton* pushButton(const QString& text);
    // A row of a title on the left and `control` on the right.
    static QWidget* labelledRow(const QString& title, QWidget* control);
    // Makes the first `count` of `rows` (kept at the top of the card, made as needed) the
    // ones shown and hides the rest; the caller then gives each shown row its entry.
    void showListRows(QList<SectionListRow*>& rows, qsizetype count, const std::function<void(const QString&)>& remove);
    // The rows of `rows` that are shown.
    static QList<SectionListRow*> shownRows(const QList<SectionListRow*>& rows);

private:
    SectionChange m_change;
    FormGroup* m_group;
    Mode m_mode;
};
