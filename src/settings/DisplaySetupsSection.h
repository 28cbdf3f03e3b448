#pragma once

#include "settings/ModeSection.h"

#include <QList>
#include <QString>

#include <functional>

class QLabel;
class SectionListRow;

// The mode editor's "An arrangement per display setup" section: the display sets the mode has
// an arrangement for, in plain text order of their signatures, the one connected now marked,
// each with a button that drops it; and a caption that says whether the displays connected now
// have an arrangement. The editor shows the section only while the mode has no template.
class DisplaySetupsSection final : public ModeSection {
public:
    // `signature` gives the signature of the displays connected now; asked at every refresh.
    DisplaySetupsSection(std::function<QString()> signature, SectionChange change, QWidget* parent = nullptr);

    void refresh(const Mode& mode) override;

    // The signatures of the mode's arrangements in the order the rows list them.
    static QStringList orderedKeys(const Mode& mode);

    // Parts, for tests: the shown rows, in order, and the caption.
    QList<SectionListRow*> rows() const { return shownRows(m_rows); }
    QLabel* caption() const { return m_caption; }

private:
    std::function<QString()> m_signature;
    QList<SectionListRow*> m_rows;
    QLabel* m_caption;
};
