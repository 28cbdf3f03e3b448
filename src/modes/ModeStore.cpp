#include "modes/ModeStore.h"

#include "core/PreferenceKeys.h"
#include "modes/Displays.h"
#include "modes/WindowService.h"
#include "platform/Clock.h"
#include "platform/DataPaths.h"
#include "platform/Preferences.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <utility>

ModeStore::ModeStore(QString filePath, Preferences& preferences, Clock& clock, WindowService& windows,
                     StoredFile::Reporter reporter, Saving saving, QObject* parent)
    : QObject(parent)
    , m_file(std::move(filePath), maxFileSize, std::move(reporter))
    , m_preferences(preferences)
    , m_clock(clock)
    , m_windows(windows)
    , m_persist(saving == Saving::on)
{
    m_usedShortcut = PreferenceKeys::usedShortcut.read(m_preferences);
    // A folder that cannot be made shows up as a missing file and then as a failed save.
    if (m_persist) {
        QDir().mkpath(QFileInfo(m_file.path()).absolutePath());
        StoredFile::removeLeftovers(m_file.path());
    }
    load();
}

void ModeStore::load()
{
    const std::optional<QByteArray> read = m_file.load();
    if (!read)
        return;
    const QByteArray& bytes = *read;

    if (std::optional<QList<Mode>> decoded = Mode::decodeList(bytes)) {
        // Saving at once rewrites a hand-edited or older file in the store's own form.
        setModes(*decoded);
        return;
    }
    if (m_persist)
        m_file.undecodable(bytes, m_clock.now());
}

void ModeStore::save()
{
    m_latestForFile = m_persist;
    if (m_persist)
        m_file.saveLater(m_text.text(m_modes));
}

bool ModeStore::lastSaveFailed()
{
    return m_latestForFile && !m_file.finishSaving();
}

void ModeStore::setModes(const QList<Mode>& modes)
{
    m_modes = modes;
    Q_EMIT modesChanged();
    save();
}

bool ModeStore::updateMode(const Mode& mode)
{
    for (qsizetype k = 0; k < m_modes.size(); ++k) {
        if (m_modes.at(k).id == mode.id)
            return setMode(k, mode);
    }
    return false;
}

bool ModeStore::setMode(qsizetype index, const Mode& mode)
{
    if (index < 0 || index >= m_modes.size())
        return false;
    QList<Mode> modes = m_modes;
    modes[index] = mode;
    setModes(modes);
    return true;
}

void ModeStore::setLastApplied(const std::optional<QUuid>& id)
{
    m_lastApplied = id;
    Q_EMIT lastAppliedChanged();
}

void ModeStore::setUsedShortcut(bool used)
{
    m_usedShortcut = used;
    PreferenceKeys::usedShortcut.write(m_preferences, used);
    Q_EMIT usedShortcutChanged();
}

void ModeStore::setLayoutBeforeSwitch(const std::optional<QList<WindowSnapshot>>& windows)
{
    m_layoutBeforeSwitch = windows;
    Q_EMIT layoutBeforeSwitchChanged();
}

QString ModeStore::currentSignature() const
{
    return Displays::signature(m_windows.desktop().screens());
}

void ModeStore::addMode(const QString& name, const QList<WindowSnapshot>& windows,
                        const std::optional<LayoutTemplate>& layoutTemplate)
{
    Mode mode;
    mode.id = QUuid::createUuid();
    mode.name = name;
    mode.windows = windows;
    mode.hideOtherApps = true;
    mode.launchMissingApps = true;
    mode.layoutTemplate = layoutTemplate;
    // Kept also with a template, so the mode still knows its frames if the template goes.
    mode.layouts = QMap<QString, QList<WindowSnapshot>>{{currentSignature(), windows}};

    QList<Mode> modes = m_modes;
    modes.append(mode);
    setModes(modes);
}

void ModeStore::updateLayout(const QUuid& id)
{
    qsizetype index = -1;
    for (qsizetype k = 0; k < m_modes.size(); ++k) {
        if (m_modes.at(k).id == id) {
            index = k;
            break;
        }
    }
    if (index < 0)
        return;

    Mode mode = m_modes.at(index);
    QSet<QString> apps;
    for (const WindowSnapshot& window : mode.windows)
        apps.insert(window.bundleID);

    // Only the mode's own applications: an update never adds applications to a mode.
    QList<WindowSnapshot> kept;
    for (const WindowSnapshot& window : m_windows.capture(m_windows.visibleApps())) {
        if (apps.contains(window.bundleID))
            kept.append(window);
    }
    if (kept.isEmpty())
        return;

    mode.windows = kept;
    if (!mode.layouts)
        mode.layouts.emplace();
    mode.layouts->insert(currentSignature(), kept);
    setMode(index, mode);
}

void ModeStore::deleteMode(QUuid id)
{
    QList<Mode> modes = m_modes;
    modes.removeIf([&id](const Mode& mode) { return mode.id == id; });
    setModes(modes);
    // A deleted mode is no longer the active one: the time log stops crediting it and the
    // tray's title stops naming it.
    if (m_lastApplied == id)
        setLastApplied(std::nullopt);
}
