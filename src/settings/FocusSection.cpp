/*
 * Edits two parts of a mode: the applications to quit and the wallpaper. refresh fills the list
 * rows and the picture row from the mode, while the add menu, the row buttons and the picture
 * buttons send their changes through write. The add menu is the exception to refresh: it is filled
 * only when it opens, from the mode shown at that moment.
 */
#include "settings/FocusSection.h"

#include "core/Dialogs.h"
#include "core/Localized.h"
#include "modes/Focus.h"
#include "settings/FormGroup.h"
#include "settings/SectionListRow.h"
#include "ui/Brand.h"
#include "ui/OneLine.h"
#include "ui/Widgets.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>

// The menu belongs to the section, since setMenu does not take ownership of it. The picture's name
// and its Remove button get their visibility from refresh.
FocusSection::FocusSection(Focus& focus, Dialogs& dialogs, AppIconStack::IconSource icons, SectionChange change,
                           QWidget* parent)
    : ModeSection(std::move(change), parent)
    , m_focus(focus)
    , m_dialogs(dialogs)
    , m_icons(std::move(icons))
    , m_add(pushButton(localized(QStringLiteral("Add an app to close…"))))
    , m_menu(new QMenu(this))
    , m_picture(new OneLine(std::nullopt, QString(), Brand::body(), QPalette::PlaceholderText))
    , m_removePicture(pushButton(localized(QStringLiteral("Remove"))))
    , m_choosePicture(pushButton(localized(QStringLiteral("Choose picture…"))))
{
    // The menu is worked out each time it opens, from the applications running then.
    m_add->setMenu(m_menu);
    connect(m_menu, &QMenu::aboutToShow, this, &FocusSection::fillAddMenu);
    auto* addRow = new QWidget;
    auto* addLayout = new QHBoxLayout(addRow);
    addLayout->setContentsMargins(FormGroup::rowPadding, 8, FormGroup::rowPadding, 8);
    addLayout->addWidget(m_add, 0, Qt::AlignLeft | Qt::AlignVCenter);
    addLayout->addStretch(1);
    group()->addRow(addRow);

    // The picture row: the label, the file name in the room between, and the two buttons.
    auto* pictureRow = new QWidget;
    auto* pictureLayout = new QHBoxLayout(pictureRow);
    pictureLayout->setContentsMargins(FormGroup::rowPadding, 8, FormGroup::rowPadding, 8);
    pictureLayout->setSpacing(8);
    pictureLayout->addWidget(Widgets::plainLabel(localized(QStringLiteral("Wallpaper")), Brand::body()), 0,
                             Qt::AlignVCenter);
    pictureLayout->addStretch(0); // keeps the buttons at the right edge while no picture is set
    m_picture->setElideMode(Qt::ElideMiddle);
    pictureLayout->addWidget(m_picture, 1, Qt::AlignVCenter);
    pictureLayout->addWidget(m_removePicture, 0, Qt::AlignVCenter);
    pictureLayout->addWidget(m_choosePicture, 0, Qt::AlignVCenter);
    group()->addRow(pictureRow);
    addCaption(localized(QStringLiteral("Closed apps are asked to quit the normal way, so unsaved work is never lost. "
                                        "A mode without a wallpaper brings back your usual one.")));

    connect(m_removePicture, &QPushButton::clicked, this,
            [this] { write([](Mode& mode) { mode.wallpaper.reset(); }); });
    connect(m_choosePicture, &QPushButton::clicked, this, &FocusSection::choosePicture);
}

// The system may name no pictures folder, or one that does not exist; the home folder is used in
// both cases so that the dialog starts somewhere real.
QString FocusSection::picturesFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

void FocusSection::fillAddMenu()
{
    // Clearing also deletes the menu's old actions, and their connections with them, so reopening
    // the menu does not pile up entries.
    m_menu->clear();
    const QList<AppRef> apps = m_focus.closableApps(shownMode());
    if (apps.isEmpty()) {
        // A disabled entry explains the empty menu and cannot be chosen.
        QAction* note = m_menu->addAction(localized(QStringLiteral("Open the app first, then add it here")));
        note->setEnabled(false);
        return;
    }
    for (const AppRef& app : apps) {
        QAction* item = m_menu->addAction(Widgets::literalButtonText(app.name));
        if (m_icons)
            item->setIcon(m_icons(app.bundleID));
        // The application is captured by copy because the list it comes from is gone by the time
        // the entry is chosen.
        connect(item, &QAction::triggered, this, [this, app] {
            write([app](Mode& mode) {
                // Works for a mode without a list too: it starts from an empty one, appends, and
                // stores the result, so the field is present afterwards.
                QList<AppRef> list = mode.quitApps.value_or(QList<AppRef>{});
                list.append(app);
                mode.quitApps = list;
            });
        });
    }
}

// Cancelling gives an empty path, which leaves the present wallpaper alone; only Remove clears it.
void FocusSection::choosePicture()
{
    const QPointer<FocusSection> self(this);
    const QString path = m_dialogs.openPicture(picturesFolder());
    // The dialog runs its own event loop, in which the editor may have gone.
    if (!self || path.isEmpty())
        return;
    write([path](Mode& mode) { mode.wallpaper = path; });
}

void FocusSection::refresh(const Mode& mode)
{
    setShownMode(mode);
    const QList<AppRef> quit = mode.quitApps.value_or(QList<AppRef>{});
    // Removal goes by identifier, so entries that share one go together. The list stays present
    // even when its last entry is removed.
    showListRows(m_rows, quit.size(), [this](const QString& bundleID) {
        write([bundleID](Mode& edited) {
            if (edited.quitApps)
                edited.quitApps->removeIf([&](const AppRef& app) { return app.bundleID == bundleID; });
        });
    });
    for (qsizetype i = 0; i < quit.size(); ++i)
        m_rows[i]->showEntry(quit.at(i).bundleID, QStringLiteral("xmark.app"), quit.at(i).name);

    // Only the file name is shown, not the folder: "/pictures/sea.png" reads "sea.png". The name
    // and Remove appear together, as there is nothing to remove without a picture.
    const bool hasPicture = mode.wallpaper.has_value();
    m_picture->setText(std::nullopt, hasPicture ? QFileInfo(*mode.wallpaper).fileName() : QString());
    m_picture->setVisible(hasPicture);
    m_removePicture->setVisible(hasPicture);
}

// Asks isHidden rather than isVisible, which would also be false while the window itself is not on
// screen.
QString FocusSection::shownPicture() const
{
    return m_picture->isHidden() ? QString() : m_picture->text();
}
