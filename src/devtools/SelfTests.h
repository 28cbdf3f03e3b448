#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class AppActions;
class Desktop;
class InstalledAppCache;
class ModeStore;
class ModeTransfer;
class Updates;
class WeeklyReport;

// The program's services the self-tests use, each reached only when a test needs it: the
// mode list, for one, is first read by the test that works on it.
struct SelfTestSources {
    std::function<Desktop&()> desktop;
    std::function<AppActions&()> actions;
    std::function<ModeStore&()> store;
    std::function<InstalledAppCache&()> installed;
    std::function<ModeTransfer&()> transfer;
    std::function<WeeklyReport&()> weeklyReport;
    std::function<Updates&()> updates;
};

// Developer switches read at launch from the environment (present with any value counts as
// set, the empty value included), consulted in this order:
//   QUORVANT_LAYOUT_CHECK        checks every layout template and the open-item rules, prints
//                                the outcome and ends the process (status 1 on a problem);
//   QUORVANT_POPOVER_SNAP_TEST   snaps the first running application with that identity to
//                                the right half as the popover's button does, then ends;
//   QUORVANT_TEMPLATE_TEST       turns the ready-made modes available here into modes, sends
//                                them through a transfer file "test.quorvant" in that folder
//                                and back, checks that a foreign file is refused, prints last
//                                week's first day and ends;
//   QUORVANT_DEMO_APPLY          switches to the first mode as its hot key does, after that
//                                many seconds; the launch goes on;
//   QUORVANT_UPDATE_TEST         checks the release feed and prints the outcome; with the value
//                                "install" also installs a newer release; then ends.
// Results are plain lines on standard output. A test that ends the process flushes them and
// leaves at once, without running the program's teardown under its live worker threads.
class SelfTests {
public:
    // True when the launch must stop here (the running test ends the process itself). The
    // layout check and the template test end the process and never return.
    static bool runIfRequested(const SelfTestSources& sources);
    // Whether a switch that ends the process is set: such a run works beside a running
    // instance instead of handing over to it.
    static bool stopsLaunch();
    // Whether a test that fills the mode list with its own modes runs: the list must then be
    // read without ever being written.
    static bool keepsModeListUnsaved();
    // Whether the run ends in a switch that needs no display (the layout check, the template
    // test, the update test): it may draw offscreen when there is no display.
    static bool endsWithoutDisplay();
    // The line that says why a run that needs a display cannot go on without one: it names the
    // switch that needs it, if any, and `display`, the value of DISPLAY that could not be
    // opened (empty when DISPLAY is not set), as plain text on that line and cut after 80
    // characters. Such a run ends with `noDisplayStatus`.
    static QString noDisplayLine(const QString& display);
    static constexpr int noDisplayStatus = 3;

    // The layout check's problem lines; empty when every check passed.
    static QStringList layoutProblems();
    // The line printed when there is no problem.
    static QString layoutOkLine();
    // A list of texts as the tests print it: ["a", "b \"c\""], each element quoted with its
    // quotes, apostrophes, backslashes and control characters escaped.
    static QString listText(const QStringList& items);
};
