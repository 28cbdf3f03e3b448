#pragma once

#include "settings/ModeSection.h"
#include "ui/AppIconStack.h"

#include <QList>

class Dialogs;
class Focus;
class OneLine;
class QLabel;
class QMenu;
class QPushButton;
class SectionListRow;

// The mode editor's "Focus" section: the applications a switch to the mode asks to quit, a
// menu that adds one of the applications running now, and the desktop picture the mode shows
// ("Choose picture…", "Remove").
class FocusSection final : public ModeSection {
public:
    // `focus` lists the applications the menu offers when it opens; `dialogs` asks for the
    // picture; `icons` gives the menu's application icons (none when empty). All must outlive
    // the section.
    FocusSection(Focus& focus, Dialogs& dialogs, AppIconStack::IconSource icons, SectionChange change,
                 QWidget* parent = nullptr);

    void refresh(const Mode& mode) override;

    // Where the picture dialog starts: the user's Pictures folder, or the home folder while
    // there is none.
    static QString picturesFolder();

    // Parts, for tests.
    QList<SectionListRow*> rows() const { return shownRows(m_rows); }
    QPushButton* addButton() const { return m_add; }
    QMenu* addMenu() const { return m_menu; }
    // Fills the add menu as its opening does.
    void fillAddMenu();
    // The picture's file name; empty while the mode has none.
    QString shownPicture() const;
    QPushButton* removePictureButton() const { return m_removePicture; }
    QPushButton* choosePictureButton() const { return m_choosePicture; }

private:
    void choosePicture();

    Focus& m_focus;
    Dialogs& m_dialogs;
    AppIconStack::IconSource m_icons;
    QList<SectionListRow*> m_rows;
    QPushButton* m_add;
    QMenu* m_menu;
    OneLine* m_picture;
    QPushButton* m_removePicture;
    QPushButton* m_choosePicture;
};
