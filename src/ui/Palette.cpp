#include "ui/Palette.h"

#include "core/ShortcutModifier.h"
#include "modes/Layout.h"
#include "modes/ModeStore.h"
#include "platform/OwnWindows.h"
#include "platform/Preferences.h"
#include "ui/FloatingPanel.h"
#include "ui/PaletteModel.h"
#include "ui/PaletteView.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>

namespace {

// How often, and how far apart, the switcher asks the window manager for the focus when the
// toolkit's own request was not granted. Looks made before the window manager has mapped the
// panel ask nothing and are not counted, up to mappingLooks of them: on a busy machine the
// mapping alone may take longer than all the attempts.
constexpr int activationAttempts = 60;
constexpr int mappingLooks = 200;
constexpr std::chrono::milliseconds activationRetry{50};

} // namespace

Palette::Palette(ModeStore& store, Preferences& preferences, std::function<ScreenList()> screens, Apply apply,
                 OwnWindows* ownWindows, KeyHint::RefusedKeys refusedKeys)
    : m_store(store)
    , m_preferences(preferences)
    , m_screens(std::move(screens))
    , m_apply(std::move(apply))
    , m_ownWindows(ownWindows)
    , m_refusedKeys(std::move(refusedKeys))
    , m_model(std::make_unique<PaletteModel>(store))
{
}

Palette::~Palette()
{
    delete m_view; // before the model it reads
    m_panel.reset();
}

PaletteView* Palette::view() const
{
    return m_view;
}

bool Palette::isShowing() const
{
    return m_panel && m_panel->isVisible();
}

void Palette::toggle()
{
    if (isShowing())
        hide();
    else
        show();
}

std::optional<QRectF> Palette::frame(const ScreenList& screens)
{
    const std::optional<ScreenInfo> main = screens.main();
    if (!main)
        return std::nullopt;
    const QRectF visible = main->visibleFrame;
    return QRectF(visible.center().x() - PaletteView::width / 2.0, visible.top() + topFraction * visible.height(),
                  PaletteView::width, PaletteView::height);
}

void Palette::createPanel()
{
    m_panel = FloatingPanel::create(QStringLiteral("QuorvantSwitcher"));
    m_panel->setFixedSize(PaletteView::width, PaletteView::height);
    m_panel->installEventFilter(this);
}

void Palette::show()
{
    ++m_showing;
    m_model->setQuery(QString());
    m_model->setIndex(0);
    if (!m_panel)
        createPanel();

    delete m_view;
    PaletteList::Context context{
        m_screens,
        [this] { return Layout::gap(m_preferences); },
        [this] { return ShortcutModifier::current(m_preferences); },
        m_refusedKeys,
    };
    m_view = new PaletteView(
        *m_model, std::move(context), [this](const Mode& mode) { choose(mode); }, m_panel.get());
    m_view->move(0, 0);
    m_view->searchField()->installEventFilter(this);
    m_view->show();

    // Without any screen the window system places the panel where it likes.
    if (const std::optional<QRectF> where = frame(m_screens()))
        m_panel->move(qRound(where->x()), qRound(where->y()));
    FloatingPanel::fitShape(*m_panel, m_ownWindows && m_ownWindows->compositing(), &PaletteView::shape);

    if (m_ownWindows) {
        m_ownWindows->keepOffTaskbar(m_panel->winId());
        m_ownWindows->showOnAllDesktops(m_panel->winId(), [this] { m_panel->show(); });
    } else {
        m_panel->show();
    }
    m_panel->raise();
    m_panel->activateWindow();
    m_view->searchField()->setFocus(Qt::OtherFocusReason);
    QTimer::singleShot(0, this, [this] { requestActivation(activationAttempts, mappingLooks); });
}

void Palette::requestActivation(int attempts, int looks)
{
    if (!m_panel || !m_panel->isVisible())
        return;
    QWindow* window = m_panel->windowHandle();
    // A panel hidden while it had the focus stays the toolkit's focus window (an unmapped
    // window gets no focus-out), so its next activation changes nothing there and the widgets
    // never learn of it: tell them.
    if (window && QGuiApplication::focusWindow() == window && QApplication::activeWindow() != m_panel.get())
        QApplication::setActiveWindow(m_panel.get());
    if (hasKeyboard()) {
        m_activated = m_showing;
        return;
    }
    // The toolkit asks with the time of the program's last input, which focus-stealing
    // prevention may refuse after a hot key another connection received; a pager's request
    // is let through. It only counts once the window manager has mapped the panel.
    const bool mapped = window && window->isExposed();
    if (mapped && m_ownWindows)
        m_ownWindows->activate(m_panel->winId());
    const int attemptsLeft = mapped ? attempts - 1 : attempts;
    const int looksLeft = looks - 1;
    if (attemptsLeft > 0 && looksLeft > 0)
        QTimer::singleShot(activationRetry, this,
                           [this, attemptsLeft, looksLeft] { requestActivation(attemptsLeft, looksLeft); });
}

bool Palette::hasKeyboard() const
{
    if (!m_panel)
        return false;
    const std::optional<bool> known = m_ownWindows ? m_ownWindows->isActive(m_panel->winId()) : std::nullopt;
    if (!known)
        return m_panel->isActiveWindow();
    const QWindow* window = m_panel->windowHandle();
    return *known && window && window->isExposed();
}

void Palette::hide()
{
    if (m_panel)
        m_panel->hide();
}

void Palette::choose(const Mode& mode)
{
    hide();
    if (m_apply)
        m_apply(mode);
}

bool Palette::handle(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (const std::optional<Mode> mode = m_model->selected())
            choose(*mode);
        return true;
    case Qt::Key_Down:
        m_model->moveDown();
        return true;
    case Qt::Key_Up:
        m_model->moveUp();
        return true;
    case Qt::Key_Escape:
        hide();
        return true;
    default:
        return false;
    }
}

bool Palette::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_panel)
        return false;
    if (event->type() == QEvent::KeyPress) {
        // Keys count only while the panel has the keyboard; others go their normal way.
        if (m_panel->isActiveWindow() && handle(static_cast<const QKeyEvent&>(*event)))
            return true;
        return false;
    }
    if (watched == m_panel.get() && event->type() == QEvent::WindowActivate && hasKeyboard())
        m_activated = m_showing;
    if (watched == m_panel.get() && event->type() == QEvent::WindowDeactivate && m_activated == m_showing) {
        // Another window or application took the keyboard: hide once this event is done,
        // unless the switcher was shown anew meanwhile. A deactivation that comes before this
        // showing had the keyboard is the last showing's, arriving late on a busy machine, or
        // the toolkit taking back an activation it assumed before the window manager gave
        // one: it must not hide this one before it gets the keyboard.
        QTimer::singleShot(0, this, [this, showing = m_showing] {
            if (showing == m_showing && m_panel && !m_panel->isActiveWindow())
                hide();
        });
    }
    return false;
}
