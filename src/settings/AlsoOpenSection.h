#pragma once

#include "settings/ModeSection.h"

#include <QList>
#include <QStringList>

class Dialogs;
class ExtrasForm;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SectionListRow;

// The mode editor's "Also open with this mode" section: the web links, files and folders a
// switch to the mode opens, a link field with "Add" and "Choose file…", and the shortcut the
// switch runs. The field's text, its message and the listed shortcut names live in the
// editor's ExtrasForm, which outlives a change of the mode shown.
class AlsoOpenSection final : public ModeSection {
public:
    // At most this many items are added to a mode (a longer list from elsewhere is kept).
    static constexpr qsizetype itemLimit = 20;

    // `form` and `dialogs` must outlive the section.
    AlsoOpenSection(ExtrasForm& form, Dialogs& dialogs, SectionChange change, QWidget* parent = nullptr);

    void refresh(const Mode& mode) override;

    // Appends `items` in order to the mode's open items, each unless the list holds it already
    // or is full; the list is present afterwards, even when nothing was appended.
    static void addItems(Mode& mode, const QStringList& items);
    // The shortcut picker's choices after "No shortcut": the listed names, after the mode's
    // own shortcut when the list does not hold it (renamed, deleted, or not listed yet).
    static QStringList shortcutChoices(const Mode& mode, const QStringList& listed);
    // Whether a typed text is empty once blanks and tabs at its ends are dropped.
    static bool isBlank(const QString& text);

    // The link field's Return and "Add": the field's text as an item, or the message.
    void addLink();
    // "Choose file…": files and folders from the dialog.
    void chooseFiles();

    // Parts, for tests.
    QList<SectionListRow*> rows() const { return shownRows(m_rows); }
    QLineEdit* linkField() const { return m_field; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* chooseFilesButton() const { return m_choose; }
    // The message under the field; empty while none is shown.
    QString shownError() const;
    QComboBox* shortcutPicker() const { return m_shortcut; }

protected:
    void changeEvent(QEvent* event) override;

private:
    // The message's red, as the look reads it.
    void colourError();
    // The parts that show the form: the field, its message, "Add" and the shortcut picker.
    void showForm();

    ExtrasForm& m_form;
    Dialogs& m_dialogs;
    QList<SectionListRow*> m_rows;
    QLineEdit* m_field;
    QPushButton* m_add;
    QPushButton* m_choose;
    QLabel* m_error;
    QComboBox* m_shortcut;
};
