#pragma once

#include "shell/Relaunch.h"

#include <QString>

#include <functional>
#include <optional>

class Dialogs;
class Preferences;

// Offers once, at launch, to move the running bundle into the Applications folder
// (~/Applications), then starts the moved copy and quits.
//
// The move never loses the program: the bundle is first copied into a temporary folder
// beside the destination and compared file by file with the original; only a complete copy
// replaces what is at the destination (that goes to the Trash) and only then is the bundle
// the program started from moved to the Trash. A failure before that leaves every file as
// it was. The moved bundle, and the Applications folder when the move makes it, are 0755
// whatever the umask, so that an update may later replace the bundle.
class Relocate {
public:
    struct Hooks {
        // Shows the offer modally; true when the user chose to move.
        std::function<bool()> ask;
        // Shows the failure alert modally.
        std::function<void()> alert;
        // Moves a file or folder to the Trash; false when it could not.
        std::function<bool(const QString& path)> trash;
        // Starts the moved copy's executable detached (see Relaunch).
        Relaunch::Starter relaunch;
        Relaunch::Quit quit;
    };

    static QString askedKey() { return QStringLiteral("relocateAsked"); }
    static QString bundleName() { return QStringLiteral("Quorvant.app"); }

    // `bundlePath` is the running bundle (none for a build run from its build tree);
    // `applicationsFolder` receives the bundle as "Quorvant.app", whatever it is called now.
    Relocate(std::optional<QString> bundlePath, QString homeFolder, QString applicationsFolder,
             Preferences& preferences, Hooks hooks);

    // The running bundle, the user's home and ~/Applications, the user's preferences, the
    // offer and the alert through `dialogs`, the freedesktop Trash and a detached start of the
    // new copy. `dialogs` must outlive the result.
    static Relocate forThisProgram(Preferences& preferences, Dialogs& dialogs);

    // For the launch, before anything else is set up: true when the program has moved
    // itself, started the new copy and asked to quit (the launch must stop there); false in
    // every other case.
    bool offerIfNeeded();
    // Whether offerIfNeeded() would show its offer.
    bool needsOffer() const;

    QString destination() const;

    // The offer's texts, translated.
    struct Offer {
        QString message;
        QString informativeText;
        QString action;
        QString decline;
    };
    static Offer offerTexts();

    // What the real hooks show, through `dialogs`: the offer (true when the user chose to
    // move) and the failure alert.
    static bool offer(Dialogs& dialogs);
    static void failureAlert(Dialogs& dialogs);

private:
    bool isInApplicationsFolder(const QString& path) const;
    bool move();
    void fail();

    std::optional<QString> m_bundlePath;
    QString m_homeFolder;
    QString m_applicationsFolder;
    Preferences& m_preferences;
    Hooks m_hooks;
};
