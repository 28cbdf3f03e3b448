/*
 * Checks the lookup that relates macOS bundle identifiers to the desktop IDs or window classes the
 * same application has on Linux. The tests cover listed identifiers, letter case, and identifiers
 * that are not listed and so stand for themselves.
 */
#include "platform/AppAliases.h"

#include <gtest/gtest.h>

TEST(AppAliases, MapsIdentifiersToTheDesktopIdsOfTheSameApplication)
{
    struct Case {
        const char* wanted;
        QStringList found; // each of these is the application `wanted` names
    };
    const QList<Case> cases = {
        {"com.google.Chrome", {"google-chrome", "chromium", "org.chromium.Chromium", "com.google.Chrome"}},
        {"org.mozilla.firefox", {"firefox", "firefox-esr", "org.mozilla.firefox"}},
        {"com.microsoft.VSCode", {"code", "code-oss", "com.visualstudio.code"}},
        {"com.apple.Terminal", {"org.gnome.Terminal", "org.gnome.Console", "xfce4-terminal", "konsole", "org.kde.konsole", "xterm"}},
        {"com.apple.finder", {"org.gnome.Nautilus", "thunar", "org.kde.dolphin"}},
        {"com.spotify.client", {"spotify", "com.spotify.Client"}},
        {"org.libreoffice.script", {"libreoffice-writer", "libreoffice-calc"}},
    };
    for (const Case& c : cases) {
        const QString wanted = QString::fromLatin1(c.wanted);
        // Every alias is tried on its own and both names are printed on failure, so one missing
        // entry does not hide another.
        for (const QString& found : c.found)
            EXPECT_TRUE(AppAliases::matches(wanted, found)) << c.wanted << " / " << found.toStdString();
    }
    // The candidates are ordered, and callers may see the first one as the preferred ID.
    EXPECT_EQ(AppAliases::candidates(QStringLiteral("com.google.Chrome")).first(), QStringLiteral("google-chrome"));
    EXPECT_FALSE(AppAliases::matches(QStringLiteral("com.google.Chrome"), QStringLiteral("firefox")));
    // A listed identifier matches only its listed aliases. This one is not among its own, unlike
    // the Chrome identifier above, so it does not match itself.
    EXPECT_FALSE(AppAliases::matches(QStringLiteral("com.apple.Terminal"), QStringLiteral("com.apple.Terminal")));
}

TEST(AppAliases, MatchingIgnoresLetterCase)
{
    // WM_CLASS "XTerm", a table key written differently, a desktop ID in other case.
    EXPECT_TRUE(AppAliases::matches(QStringLiteral("com.apple.Terminal"), QStringLiteral("XTerm")));
    EXPECT_TRUE(AppAliases::matches(QStringLiteral("COM.GOOGLE.CHROME"), QStringLiteral("Google-chrome")));
    // Compares whole lists, so the key's case may change neither the entries nor their order.
    EXPECT_EQ(AppAliases::candidates(QStringLiteral("ORG.MOZILLA.FIREFOX")),
              AppAliases::candidates(QStringLiteral("org.mozilla.firefox")));
}

TEST(AppAliases, AnIdentityOutsideTheTableStandsForItself)
{
    EXPECT_EQ(AppAliases::candidates(QStringLiteral("org.gnome.gedit")), QStringList{QStringLiteral("org.gnome.gedit")});
    EXPECT_TRUE(AppAliases::matches(QStringLiteral("org.gnome.gedit"), QStringLiteral("org.gnome.gedit")));
    EXPECT_TRUE(AppAliases::matches(QStringLiteral("com.knollsoft.Rectangle"), QStringLiteral("com.knollsoft.rectangle")));
    EXPECT_FALSE(AppAliases::matches(QStringLiteral("org.gnome.gedit"), QStringLiteral("gedit-old")));
    // Standing for itself does not extend to the empty identity, which matches nothing, not even
    // another empty one.
    EXPECT_FALSE(AppAliases::matches(QString(), QString()));
}
