// The global hot keys on a real X display: the shared private Xvfb with openbox (whose test
// configuration binds no keys), key presses typed by xdotool through XTEST, and the program's
// HotKeys on the X11 grabber, read by the main thread's event loop.

#include "core/DiagnosticLog.h"
#include "platform/Preferences.h"
#include "platform/sim/FakeClock.h"
#include "platform/x11/X11HotKeyGrabber.h"
#include "shell/HotKeys.h"
#include "support/PrivateDesktop.h"
#include "support/ReplyHoldingRelay.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

namespace {

using Key = HotKeyGrabber::KeySymbol;
constexpr HotKeyGrabber::Modifiers ctrlAlt = HotKeyGrabber::control | HotKeyGrabber::alt;

// Runs the main thread's event loop until `done` holds or the deadline has passed. The
// deadline only ends a test that would hang.
bool pumpUntil(const std::function<bool()>& done, int deadlineMs = 30000)
{
    QDeadlineTimer deadline(deadlineMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

class X11HotKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrivateDesktop::guiApplication();
        ASSERT_TRUE(display.isRunning()) << display.problem().toStdString();
        ASSERT_TRUE(m_dir.isValid());
        m_grabber = std::make_unique<X11HotKeyGrabber>(display.displayName());
        ASSERT_TRUE(m_grabber->isOpen());
        m_keys = std::make_unique<HotKeys>(*m_grabber, m_log, m_preferences);
        m_keys->onPress = [this](int identifier) { pressed.append(identifier); };
    }

    void TearDown() override
    {
        // Leave the shared display's keyboard as it was found.
        if (lockIsOn(QStringLiteral("Num Lock")))
            key(QStringLiteral("Num_Lock"));
        if (lockIsOn(QStringLiteral("Caps Lock")))
            key(QStringLiteral("Caps_Lock"));
    }

    void key(const QString& keys) const
    {
        display.run(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
    }

    bool lockIsOn(const QString& name) const
    {
        const QString state = display.run(QStringLiteral("xset"), {QStringLiteral("q")});
        const qsizetype at = state.indexOf(name + QLatin1Char(':'));
        return at >= 0 && state.mid(at + name.size() + 1).trimmed().startsWith(QLatin1String("on"));
    }

    QString logText() const
    {
        QFile file(m_log.filePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Types `keys` and waits for the presses received to number `count`.
    bool typeAndWait(const QStringList& keys, qsizetype count)
    {
        for (const QString& k : keys)
            key(k);
        return pumpUntil([&] { return pressed.size() >= count; });
    }

    PrivateDesktop& display = PrivateDesktop::shared();
    QTemporaryDir m_dir;
    FakeClock m_clock;
    DiagnosticLog m_log{m_dir.filePath(QStringLiteral("data")), m_clock};
    Preferences m_preferences{m_dir.filePath(QStringLiteral("preferences.json"))};
    std::unique_ptr<X11HotKeyGrabber> m_grabber;
    std::unique_ptr<HotKeys> m_keys;
    QList<int> pressed;
};

TEST_F(X11HotKeysTest, EveryKindOfKeyReachesTheDispatcherWithItsIdentifier)
{
    m_keys->registerKeys(true);
    ASSERT_TRUE(m_keys->failures().isEmpty()) << m_keys->failures().join(QLatin1Char(' ')).toStdString();
    ASSERT_EQ(m_keys->refs().size(), 19);

    // Control alone, or Control + Alt + Super, is another combination and stays with the
    // focused window; presses come in the order typed, so a stray one would show up in the list.
    ASSERT_TRUE(typeAndWait({QStringLiteral("ctrl+alt+1"), QStringLiteral("ctrl+1"), QStringLiteral("ctrl+alt+Left"),
                             QStringLiteral("ctrl+alt+super+s"), QStringLiteral("ctrl+alt+s"),
                             QStringLiteral("ctrl+alt+g"), QStringLiteral("ctrl+alt+9")},
                            5));
    EXPECT_EQ(pressed, QList<int>({1, 200, 100, 206, 9}));
}

TEST_F(X11HotKeysTest, NumLockAndCapsLockDoNotDisableTheKeys)
{
    m_keys->registerKeys(true);
    ASSERT_TRUE(m_keys->failures().isEmpty());

    key(QStringLiteral("Num_Lock"));
    ASSERT_TRUE(lockIsOn(QStringLiteral("Num Lock")));
    ASSERT_TRUE(typeAndWait({QStringLiteral("ctrl+alt+2")}, 1));

    key(QStringLiteral("Caps_Lock"));
    ASSERT_TRUE(lockIsOn(QStringLiteral("Caps Lock")));
    ASSERT_TRUE(typeAndWait({QStringLiteral("ctrl+alt+Right")}, 2));

    key(QStringLiteral("Num_Lock"));
    ASSERT_FALSE(lockIsOn(QStringLiteral("Num Lock")));
    ASSERT_TRUE(typeAndWait({QStringLiteral("ctrl+alt+z")}, 3));

    EXPECT_EQ(pressed, QList<int>({2, 201, 101}));
}

TEST_F(X11HotKeysTest, AHeldKeyIsOnePress)
{
    m_keys->registerKeys(false);
    // Quick auto-repeat, so that holding the key briefly repeats it many times.
    display.run(QStringLiteral("xset"), {QStringLiteral("r"), QStringLiteral("rate"), QStringLiteral("100"),
                                         QStringLiteral("50")});

    display.run(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("ctrl+alt+1")});
    QThread::msleep(600);
    display.run(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("ctrl+alt+1")});
    // Pressed again after its release: a press of its own.
    const bool arrived = typeAndWait({QStringLiteral("ctrl+alt+1"), QStringLiteral("ctrl+alt+2")}, 3);
    display.run(QStringLiteral("xset"), {QStringLiteral("r"), QStringLiteral("rate")});

    ASSERT_TRUE(arrived) << pressed.size();
    EXPECT_EQ(pressed, QList<int>({1, 1, 2}));
}

TEST_F(X11HotKeysTest, ACombinationAnotherClientHoldsFailsAloneAndIsFreeAgainOnceReleased)
{
    auto other = std::make_unique<X11HotKeyGrabber>(display.displayName());
    ASSERT_EQ(other->registerHotKey(1, Key::letter('s'), ctrlAlt).status, HotKeyGrabber::ok);

    m_keys->registerKeys(false);
    EXPECT_EQ(m_keys->failures(), QStringList({QStringLiteral("100:10")}));
    ASSERT_EQ(m_keys->refs().size(), 12);
    EXPECT_FALSE(m_keys->refs().at(9));
    EXPECT_TRUE(logText().contains(QStringLiteral("registered 12 hotkeys with ") + ShortcutModifier().glyphs()
                                   + QStringLiteral(", snap=false, failed ids: [\"100:10\"]\n")));

    // S goes to the other client; the rest still work.
    ASSERT_TRUE(typeAndWait({QStringLiteral("ctrl+alt+s"), QStringLiteral("ctrl+alt+m")}, 1));
    EXPECT_EQ(pressed, QList<int>({102}));

    // Once the other client lets go, the next registration gets it.
    other.reset();
    m_keys->registerKeys(false);
    EXPECT_TRUE(m_keys->failures().isEmpty());
    ASSERT_TRUE(typeAndWait({QStringLiteral("ctrl+alt+s")}, 2));
    EXPECT_EQ(pressed, QList<int>({102, 100}));
}

TEST_F(X11HotKeysTest, RegisteringUnderAnotherModifierSetReleasesTheOldGrabs)
{
    m_keys->registerKeys(true);
    ShortcutModifier::setCurrent(ShortcutModifier::ctrlOptShift, m_preferences);
    m_keys->registerKeys(true);
    ASSERT_TRUE(m_keys->failures().isEmpty());

    ASSERT_TRUE(typeAndWait({QStringLiteral("ctrl+alt+1"), QStringLiteral("ctrl+alt+Up"),
                             QStringLiteral("ctrl+alt+shift+1"), QStringLiteral("ctrl+alt+shift+Up")},
                            2));
    EXPECT_EQ(pressed, QList<int>({1, 202}));

    // Nothing of the old set is held any more, not even with a lock key: another client gets it.
    X11HotKeyGrabber other(display.displayName());
    for (const quint32 symbol : {Key::digit(1), Key::up, Key::letter('g')})
        EXPECT_EQ(other.registerHotKey(1, symbol, ctrlAlt).status, HotKeyGrabber::ok) << symbol;
}

TEST_F(X11HotKeysTest, KeysFollowAChangedKeyboardMapping)
{
    m_keys->registerKeys(false);
    // S moves to another key: the grab must move with it.
    const QStringList remap = {QStringLiteral("-e"), QStringLiteral("keycode 39 = x X"), QStringLiteral("-e"),
                               QStringLiteral("keycode 38 = s S")};
    const QStringList restore = {QStringLiteral("-e"), QStringLiteral("keycode 38 = a A"), QStringLiteral("-e"),
                                 QStringLiteral("keycode 39 = s S")};
    display.run(QStringLiteral("xmodmap"), remap);

    // The new grab is made once the mapping change has been read; until then a press can pass.
    bool arrived = false;
    for (int attempt = 0; attempt < 20 && !arrived; ++attempt) {
        key(QStringLiteral("ctrl+alt+s"));
        arrived = pumpUntil([&] { return !pressed.isEmpty(); }, 300);
    }
    // The key S left makes X now and is let go: another client can have Ctrl+Alt+X. A
    // registration waits for the display's answer, so the grabber's requests before it are done.
    m_grabber->registerHotKey(1000, Key::letter('q'), ctrlAlt);
    X11HotKeyGrabber other(display.displayName());
    const int otherStatus = other.registerHotKey(1, Key::letter('x'), ctrlAlt).status;
    display.run(QStringLiteral("xmodmap"), restore);

    ASSERT_TRUE(arrived);
    EXPECT_EQ(pressed.first(), 100);
    EXPECT_EQ(otherStatus, HotKeyGrabber::ok);
}

// The server tells of a new keyboard, or of a changed keyboard mapping, also when the hot keys'
// keys stay where they are: when the core keyboard takes the keymap of the device that types
// (the first key typed through XTEST on a new display; a laptop's own keyboard after an external
// one), or when xdotool lends a spare key a symbol it cannot find. A press typed at any moment
// while the grabber follows such a change must reach it. The grabber's connection runs through a
// relay that holds each answer of the display back while a press is typed, so every round trip
// the grabber makes is tried, not raced for.
TEST(X11HotKeyGrabber, APressTypedWhileTheGrabberFollowsAKeyboardChangeIsHeard)
{
    struct Change {
        const char* what;
        QStringList before; // xdotool arguments, before the keys are grabbed
        QStringList change; // xdotool arguments that bring the notifications
    };
    const QStringList firstKey = {QStringLiteral("key"), QStringLiteral("shift")};
    const QList<Change> changes = {
        {"the first key typed on a new display", {}, firstKey},
        {"a key xdotool cannot find", firstKey, {QStringLiteral("key"), QStringLiteral("eacute")}},
    };

    PrivateDesktop::guiApplication();
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        PrivateDesktop display(PrivateDesktop::Options{.windowManager = false});
        ASSERT_TRUE(display.isRunning()) << display.problem().toStdString();
        const auto xdotool = [&](const QStringList& arguments) { display.run(QStringLiteral("xdotool"), arguments); };
        if (!change.before.isEmpty())
            xdotool(change.before);

        ReplyHoldingRelay relay(display.displayName());
        ASSERT_TRUE(relay.isRunning()) << relay.problem().toStdString();
        X11HotKeyGrabber grabber(relay.displayName());
        ASSERT_TRUE(grabber.isOpen());
        QList<int> pressed;
        ASSERT_EQ(grabber.installPressHandler([&](int identifier) { pressed.append(identifier); }), HotKeyGrabber::ok);
        for (const int digit : {1, 2})
            ASSERT_EQ(grabber.registerHotKey(digit, Key::digit(digit), ctrlAlt).status, HotKeyGrabber::ok);

        std::atomic<int> typed = 0;
        relay.holdEachReply([&] {
            xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+1")});
            ++typed;
        });
        xdotool(change.change);
        // Only the grabber's following of the change asks the display anything, and it does
        // so on this thread: once a press was typed and the loop turns again, it is over.
        ASSERT_TRUE(pumpUntil([&] { return typed > 0; }));
        relay.holdEachReply({});

        // What reaches the grabber comes in order: once the last press is in, so is every
        // earlier one that reached it.
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+2")});
        ASSERT_TRUE(pumpUntil([&] { return pressed.contains(2); }));
        EXPECT_EQ(pressed, QList<int>(typed, 1) << 2);
    }
}

// After a keyboard change every hot key is on the key that now makes its symbol, also where the
// keys of two hot keys trade places: the server keeps a grab by key and modifiers, so the grab of
// one hot key's new key is the grab of another's old key. Each case runs on a display of its own
// (no window manager, so no other client holds a key) and types every hot key of the program.
TEST(X11HotKeysOnAChangingKeyboard, EveryHotKeyIsHeardAfterTheKeysMove)
{
    struct Step {
        QString program;
        QStringList arguments;
        // A hot key heard under its own identifier only once the grabber has followed the
        // change: until then its key is one held for another hot key, or none.
        QString probe;
        int probeIdentifier;
    };
    struct Case {
        const char* what;
        QList<Step> steps;
    };
    const QString xmodmap = QStringLiteral("xmodmap");
    const QStringList tradeZAndM = {QStringLiteral("-e"), QStringLiteral("keycode 52 = m M"), QStringLiteral("-e"),
                                    QStringLiteral("keycode 58 = z Z")};
    const QStringList tradeBack = {QStringLiteral("-e"), QStringLiteral("keycode 52 = z Z"), QStringLiteral("-e"),
                                   QStringLiteral("keycode 58 = m M")};
    const QList<Case> cases = {
        // S, D, F and G move, S and D onto the old keys of D and G.
        {"Colemak",
         {{QStringLiteral("setxkbmap"),
           {QStringLiteral("-layout"), QStringLiteral("us"), QStringLiteral("-variant"), QStringLiteral("colemak")},
           QStringLiteral("f"),
           205}}},
        // Each xmodmap expression is a change of its own, and after the first one the symbol of
        // the second is on no key: its hot key is the probe.
        {"Z and M trading keys, and trading back",
         {{xmodmap, tradeZAndM, QStringLiteral("z"), 101}, {xmodmap, tradeBack, QStringLiteral("m"), 102}}},
    };
    // Every hot key with snapping on, as xdotool names its key, and its identifier.
    const QList<QPair<QString, int>> hotKeys = {
        {QStringLiteral("1"), 1},
        {QStringLiteral("2"), 2},
        {QStringLiteral("3"), 3},
        {QStringLiteral("4"), 4},
        {QStringLiteral("5"), 5},
        {QStringLiteral("6"), 6},
        {QStringLiteral("7"), 7},
        {QStringLiteral("8"), 8},
        {QStringLiteral("9"), 9},
        {QStringLiteral("s"), 100},
        {QStringLiteral("z"), 101},
        {QStringLiteral("m"), 102},
        {QStringLiteral("Left"), 200},
        {QStringLiteral("Right"), 201},
        {QStringLiteral("Up"), 202},
        {QStringLiteral("c"), 203},
        {QStringLiteral("d"), 204},
        {QStringLiteral("f"), 205},
        {QStringLiteral("g"), 206},
    };
    QList<int> everyIdentifier;
    QStringList typeEveryKey = {QStringLiteral("key")};
    for (const auto& [name, identifier] : hotKeys) {
        everyIdentifier.append(identifier);
        typeEveryKey.append(QStringLiteral("ctrl+alt+") + name);
    }
    // ⌃⌥1 once more marks the end: presses come in the order typed.
    typeEveryKey.append(QStringLiteral("ctrl+alt+1"));
    everyIdentifier.append(1);

    PrivateDesktop::guiApplication();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrivateDesktop display(PrivateDesktop::Options{.windowManager = false});
        ASSERT_TRUE(display.isRunning()) << display.problem().toStdString();
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        FakeClock clock;
        DiagnosticLog log(dir.filePath(QStringLiteral("data")), clock);
        Preferences preferences(dir.filePath(QStringLiteral("preferences.json")));
        X11HotKeyGrabber grabber(display.displayName());
        ASSERT_TRUE(grabber.isOpen());
        HotKeys keys(grabber, log, preferences);
        QList<int> pressed;
        keys.onPress = [&](int identifier) { pressed.append(identifier); };
        keys.registerKeys(true);
        ASSERT_TRUE(keys.failures().isEmpty()) << keys.failures().join(QLatin1Char(' ')).toStdString();

        // Every hot key typed: the presses heard, once the marker has come in.
        const auto heard = [&] {
            pressed.clear();
            display.run(QStringLiteral("xdotool"), typeEveryKey);
            pumpUntil([&] { return pressed.count(1) == 2; });
            return pressed;
        };
        // The first key typed on a new display is a keyboard change of its own.
        ASSERT_EQ(heard(), everyIdentifier) << "before any change";

        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.arguments.join(QLatin1Char(' ')).toStdString());
            display.run(step.program, step.arguments);
            pressed.clear();
            bool followed = false;
            for (int attempt = 0; attempt < 20 && !followed; ++attempt) {
                display.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+") + step.probe});
                followed = pumpUntil([&] { return pressed.contains(step.probeIdentifier); }, 500);
            }
            ASSERT_TRUE(followed) << "⌃⌥" << step.probe.toUpper().toStdString() << " is never heard";
            EXPECT_EQ(heard(), everyIdentifier);
            EXPECT_TRUE(keys.failedIds().isEmpty());
        }
    }
}

TEST(X11HotKeyGrabber, WithoutADisplayEveryCallFails)
{
    X11HotKeyGrabber grabber(QByteArrayLiteral(":65534"));
    EXPECT_FALSE(grabber.isOpen());
    EXPECT_EQ(grabber.installPressHandler([](int) {}), HotKeyGrabber::noDisplay);
    const HotKeyGrabber::Registration registration = grabber.registerHotKey(1, Key::digit(1), ctrlAlt);
    EXPECT_EQ(registration.status, HotKeyGrabber::noDisplay);
    EXPECT_FALSE(registration.handle);
    grabber.unregisterAll();
}

} // namespace
