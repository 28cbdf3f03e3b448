#pragma once

#include "modes/LayoutTemplate.h"
#include "modes/WindowSnapshot.h"
#include "platform/PlatformTypes.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class AppCatalog;
class AppIcons;

// Everything the save-new-mode window edits: the captured windows grouped into application
// rows in the user's order, which rows take part, the name as typed and the chosen layout
// template. Built once per opening of the window from a fresh capture; every change is
// announced so the window can redraw. Main thread only.
class SaveModel : public QObject {
    Q_OBJECT

public:
    // One application row; `id` (the application's identity) names it.
    struct AppEntry {
        QString id;
        QString name; // the application name of its first captured window
        qint64 windowCount = 0;
        QIcon icon;
    };

    // The picture of an application row, by identity.
    using IconLookup = std::function<QIcon(const QString& bundleID)>;

    // Without a lookup every row shows the generic application picture.
    explicit SaveModel(QList<WindowSnapshot> windows, IconLookup icons = {}, QObject* parent = nullptr);

    // The captured windows as handed in; never changed.
    const QList<WindowSnapshot>& windows() const { return m_windows; }
    // The rows: one per identity of windows(), first in order of first appearance, then as
    // the user reorders them.
    const QList<AppEntry>& apps() const { return m_apps; }

    QString name() const { return m_name; }
    void setName(const QString& name);
    // The name as it is handed over: without leading and trailing white space.
    QString trimmedName() const;

    // The checked rows, by identity. Starts with every row.
    const QSet<QString>& included() const { return m_included; }
    bool isIncluded(const QString& bundleID) const { return m_included.contains(bundleID); }
    // Checks or unchecks a row; identities of no row are ignored.
    void setIncluded(const QString& bundleID, bool included);

    // The chosen template; nothing keeps the captured frames.
    std::optional<LayoutTemplate> layoutTemplate() const { return m_template; }
    void setLayoutTemplate(std::optional<LayoutTemplate> layoutTemplate);

    // Moves a row one place up; nothing for the first row or an unknown identity.
    void moveUp(const QString& bundleID);

    // The windows the new mode holds: the checked rows in their order, each row's windows in
    // capture order. Computed at every call.
    QList<WindowSnapshot> selectedWindows() const;
    // selectedWindows() with the frames the chosen template gives them on the main screen of
    // `screens` (the first one without a main screen); unchanged frames without a template.
    QList<WindowSnapshot> previewWindows(const ScreenList& screens, double gap) const;

    // The number of windows the template picker draws its miniatures for: the selected
    // windows, but at least 2.
    int pickerWindowCount() const;
    // Saving needs at least one checked row.
    bool canSave() const { return !m_included.isEmpty(); }

    // The template a new model starts with, by the number of distinct applications.
    static std::optional<LayoutTemplate> defaultTemplate(qsizetype appCount);
    // An installed application's icon; the generic "app" symbol for one that is not installed.
    static QIcon appIcon(AppCatalog& catalog, AppIcons& icons, const QString& bundleID);

Q_SIGNALS:
    void appsChanged();
    void nameChanged();
    void includedChanged();
    void templateChanged();

private:
    const QList<WindowSnapshot> m_windows;
    QList<AppEntry> m_apps;
    QString m_name;
    QSet<QString> m_included;
    std::optional<LayoutTemplate> m_template;
};
