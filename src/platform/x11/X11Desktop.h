#pragma once

#include "platform/Desktop.h"

#include <QByteArray>

#include <memory>

class CurrentDesktopEntries;

// The real desktop: an X11 display and its EWMH window manager, on a connection of its own.
// Several instances may work side by side (the window engine keeps one for its worker
// thread); one instance may be used from many threads at once.
class X11Desktop : public Desktop {
public:
    // An empty display name means $DISPLAY. When the display cannot be opened the desktop
    // still works: it is not trusted and has no applications. `entries` name the windows'
    // applications; they default to the session's installed desktop entries as read now.
    explicit X11Desktop(const QByteArray& displayName,
                        std::shared_ptr<const CurrentDesktopEntries> entries = nullptr,
                        std::chrono::milliseconds requestTimeout = Desktop::defaultRequestTimeout);
    ~X11Desktop() override;

    std::chrono::milliseconds requestTimeout() const override;
    bool trusted() override;
    std::optional<QString> windowManagerName() override;

    QList<RunningApp> runningApps() override;
    std::optional<AppHandle> frontmostApp() override;
    bool isTerminated(const AppHandle& app) override;
    void activate(const AppHandle& app) override;
    void hide(const AppHandle& app) override;
    void unhide(const AppHandle& app) override;
    void terminate(const AppHandle& app) override;

    std::optional<QList<WindowId>> windows(const AppHandle& app) override;
    std::optional<QList<WindowId>> pooledWindows(const QList<AppHandle>& apps) override;
    std::optional<bool> isStandard(WindowId window) override;
    std::optional<QString> title(WindowId window) override;
    std::optional<bool> isMinimized(WindowId window) override;
    void setMinimized(WindowId window, bool minimized) override;
    std::optional<QRectF> frame(WindowId window) override;
    void setFrame(WindowId window, const QRectF& frame) override;
    std::optional<QSizeF> sizeStep(WindowId window) override;
    void raise(WindowId window) override;
    std::optional<AppHandle> focusedApp() override;
    std::optional<WindowId> focusedWindow(const AppHandle& app) override;
    std::optional<WindowId> mainWindow(const AppHandle& app) override;
    std::optional<WorkspacePlace> workspace(WindowId window) override;
    void setWorkspace(WindowId window, qint64 workspace) override;

    using Desktop::readWindows;
    QList<WindowReading> readWindows(const QList<WindowRead>& reads) override;
    QList<std::optional<QList<WindowId>>> windowsOfEach(const QList<QList<AppHandle>>& groups) override;
    std::unique_ptr<PendingReadings> sendReads(const QList<WindowRead>& reads) override;
    ListedReads sendListedReads(const QList<QList<AppHandle>>& groups, const QList<int>& parts, qsizetype split) override;
    using Desktop::setFrames;
    void setFrames(const QList<std::pair<WindowId, QRectF>>& frames, const QList<WindowReading>& asRead) override;
    void setWorkspaces(const QList<std::pair<WindowId, qint64>>& workspaces) override;
    void unhideAll(const QList<AppHandle>& apps) override;
    bool readsWaitOnApps() const override;

    // Qt's monitors, each with what its docks leave free (see UsableArea).
    ScreenList screens() override;

protected:
    // `list` with every screen's visible frame as the docks of this display leave it; unchanged
    // when the display cannot be read. Any thread.
    ScreenList withUsableAreas(ScreenList list);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};
