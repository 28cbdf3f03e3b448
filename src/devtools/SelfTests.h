#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class AppActions;
class Desktop;

// Developer switches read at launch from the environment (present with any value counts as
// set, the empty value included):
//   QUORVANT_LAYOUT_CHECK        checks every layout template and the open-item rules, prints
//                                the outcome and ends the process (status 1 on a problem);
//   QUORVANT_POPOVER_SNAP_TEST   snaps the first running application with that identity to
//                                the right half as the popover's button does, then ends;
//   QUORVANT_DEMO_APPLY          switches to the first mode as its hot key does, after that
//                                many seconds; the launch goes on.
class SelfTests {
public:
    // True when the launch must stop here (the process then ends by itself). The snap test and
    // the demo switch work on `desktop` through the commands `actions` gives.
    static bool runIfRequested(Desktop& desktop, const std::function<AppActions&()>& actions);
    // Whether a switch that ends the process is set: such a run works beside a running
    // instance instead of handing over to it.
    static bool stopsLaunch();

    // The layout check's problem lines; empty when every check passed.
    static QStringList layoutProblems();
    // The line printed when there is no problem.
    static QString layoutOkLine();
};
