#include "shell/WindowHost.h"

#include <QApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Titled and closable only: no minimise, no maximise; the content fixes the size.
constexpr Qt::WindowFlags windowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// How long to wait before looking again while a modal dialog or a popup is open.
constexpr int busyRetryMs = 200;

void bringForward(QWidget& window, WindowHost::Activation activation)
{
    const bool activate = activation == WindowHost::Activation::activate;
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    // Mapped without activation, the window tells the window manager not to give it the focus
    // either (a user time of 0); set again at every show, since the same window serves both.
    window.setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    window.show();
    window.raise();
    if (activate)
        window.activateWindow();
}

} // namespace

WindowHost::WindowHost()
{
    m_sweep.setSingleShot(true);
    connect(&m_sweep, &QTimer::timeout, this, &WindowHost::sweepRetired);
}

WindowHost::~WindowHost() = default;

void WindowHost::show(const QString& identifier, const QString& title, const ContentBuilder& content,
                      Activation activation)
{
    std::unique_ptr<QWidget> built = content ? content() : nullptr;
    if (!built)
        built = std::make_unique<QWidget>();

    auto found = m_windows.find(identifier);
    const bool created = found == m_windows.end();
    if (created) {
        auto window = std::make_unique<QWidget>(nullptr, windowFlags);
        // Closing the last auxiliary window must never end the program.
        window->setAttribute(Qt::WA_QuitOnClose, false);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        found = m_windows.emplace(identifier, Entry{std::move(window), nullptr}).first;
    }

    Entry& entry = found->second;
    QWidget& window = *entry.window;
    if (entry.content) {
        window.layout()->removeWidget(entry.content);
        retire(entry.content);
    }
    entry.content = built.get();
    window.layout()->addWidget(built.release()); // the window owns it from here
    window.setWindowTitle(title);

    if (created) {
        window.layout()->activate();
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            const QSize size = window.size();
            window.move(area.center() - QPoint(size.width() / 2, size.height() / 2));
        }
    }
    bringForward(window, activation);
}

bool WindowHost::focus(const QString& identifier)
{
    const auto found = m_windows.find(identifier);
    if (found == m_windows.end() || !found->second.window->isVisible())
        return false;
    bringForward(*found->second.window, Activation::activate);
    return true;
}

void WindowHost::close(const QString& identifier)
{
    const auto found = m_windows.find(identifier);
    if (found != m_windows.end())
        found->second.window->close();
}

QWidget* WindowHost::window(const QString& identifier) const
{
    const auto found = m_windows.find(identifier);
    return found == m_windows.end() ? nullptr : found->second.window.get();
}

QWidget* WindowHost::content(const QString& identifier) const
{
    const auto found = m_windows.find(identifier);
    return found == m_windows.end() ? nullptr : found->second.content.data();
}

int WindowHost::retiredCount() const
{
    int count = 0;
    for (const QPointer<QWidget>& widget : m_retired)
        count += widget ? 1 : 0;
    return count;
}

void WindowHost::retire(QWidget* oldContent)
{
    // Still parented to its window, so it lives exactly as long as it could be in use; it is
    // only taken out of sight.
    oldContent->hide();
    m_retired.append(oldContent);
    m_sweepConfirmed = false;
    m_sweep.start(0);
}

bool WindowHost::eventLoopIsNested()
{
    // exec() of a dialog or message box runs a nested event loop with a modal window open;
    // QMenu::exec() one with a popup. The handler that started it waits on the stack below.
    return QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr;
}

void WindowHost::sweepRetired()
{
    m_retired.removeAll(QPointer<QWidget>());
    if (m_retired.isEmpty())
        return;
    if (eventLoopIsNested()) {
        m_sweepConfirmed = false;
        m_sweep.start(busyRetryMs);
        return;
    }
    // A dialog that just closed leaves its exec() only on the next pass of the event loop;
    // look once more from a later pass before anything is destroyed.
    if (!m_sweepConfirmed) {
        m_sweepConfirmed = true;
        m_sweep.start(0);
        return;
    }
    m_sweepConfirmed = false;
    for (const QPointer<QWidget>& widget : std::as_const(m_retired))
        widget->deleteLater();
    m_retired.clear();
}
