#include "devtools/SelfTests.h"

#include "modes/Layout.h"
#include "modes/ModeExtras.h"
#include "modes/SnapAction.h"
#include "platform/Desktop.h"
#include "shell/AppActions.h"

#include <QCoreApplication>
#include <QRectF>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

bool isSet(const char* name)
{
    return qEnvironmentVariableIsSet(name);
}

QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

QString rectText(const QRectF& r)
{
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(oneDecimal(r.x()), oneDecimal(r.y()), oneDecimal(r.width()), oneDecimal(r.height()));
}

[[noreturn]] void endProcess(const QString& output, int status)
{
    QTextStream out(stdout);
    out << output;
    out.flush();
    std::fflush(stdout);
    // Ends here, before any window or service exists; nothing needs tearing down.
    std::_Exit(status);
}

void popoverSnapTest(const QString& identity, Desktop& desktop, AppActions& actions)
{
    std::optional<AppHandle> target;
    for (const RunningApp& app : desktop.runningApps()) {
        if (app.bundleID() == identity) {
            target = app.handle;
            break;
        }
    }
    actions.setLastFrontApp(target);
    actions.snapFromPopover(SnapAction(SnapAction::rightHalf));
    QTimer::singleShot(1500, qApp, [] { QCoreApplication::exit(0); });
}

void scheduleDemoApply(const QString& value, const std::function<AppActions&()>& actions)
{
    bool ok = false;
    const double seconds = value.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(seconds))
        return;
    const auto delay = std::chrono::milliseconds(qint64(std::max(0.0, seconds) * 1000.0));
    QTimer::singleShot(delay, qApp, [actions] { actions().apply(0, true); });
}

} // namespace

QStringList SelfTests::layoutProblems()
{
    QStringList problems;
    const QRectF area(0, 25, 1512, 920);
    for (const double gap : {0.0, 4.0, 8.0, 16.0}) {
        for (const QString& line : Layout::selfCheck(area, gap))
            problems.append(QStringLiteral("gap %1: %2").arg(qint64(gap)).arg(line));
    }
    for (const QRectF& screen : {QRectF(0, 25, 1512, 920), QRectF(1512, -300, 1080, 1895)}) {
        for (const QString& line : Layout::selfCheck(screen, 8))
            problems.append(QStringLiteral("screen %1: %2").arg(rectText(screen), line));
    }

    // What may be opened at a switch: web addresses and existing paths; nothing that runs
    // code or reaches into other schemes. The path case uses a folder every system has.
    struct Case {
        QString text;
        bool openable;
    };
    const Case cases[] = {
        {QStringLiteral("https://example.com/docs"), true},
        {QStringLiteral("example.com/docs"), true},
        {QStringLiteral("/usr"), true},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("x-apple.systempreferences:"), false},
        {QStringLiteral("ssh://host"), false},
        {QStringLiteral("/no/such/path"), false},
        {QStringLiteral("hello world"), false},
        {QString(), false},
    };
    for (const Case& c : cases) {
        if (ModeExtras::normalized(c.text).has_value() != c.openable)
            problems.append(QStringLiteral("openable(%1) should be %2")
                                .arg(c.text, c.openable ? QStringLiteral("true") : QStringLiteral("false")));
    }
    return problems;
}

QString SelfTests::layoutOkLine()
{
    return QStringLiteral("LAYOUT CHECK OK: 13 templates × 1–9 windows × 4 gaps × 2 screens");
}

bool SelfTests::stopsLaunch()
{
    return isSet("QUORVANT_LAYOUT_CHECK") || isSet("QUORVANT_POPOVER_SNAP_TEST");
}

bool SelfTests::runIfRequested(Desktop& desktop, const std::function<AppActions&()>& actions)
{
    if (isSet("QUORVANT_LAYOUT_CHECK")) {
        const QStringList problems = layoutProblems();
        if (problems.isEmpty())
            endProcess(layoutOkLine() + QLatin1Char('\n'), 0);
        endProcess(problems.join(QLatin1Char('\n')) + QLatin1Char('\n'), 1);
    }
    if (isSet("QUORVANT_POPOVER_SNAP_TEST")) {
        popoverSnapTest(qEnvironmentVariable("QUORVANT_POPOVER_SNAP_TEST"), desktop, actions());
        return true;
    }
    if (isSet("QUORVANT_DEMO_APPLY"))
        scheduleDemoApply(qEnvironmentVariable("QUORVANT_DEMO_APPLY"), actions);
    return false;
}
