#include "app/Application.h"
#include "devtools/Snapshots.h"
#include "modes/ModeStore.h"
#include "platform/Desktop.h"
#include "platform/sim/SimPlatform.h"
#include "settings/SettingsState.h"
#include "settings/SettingsView.h"
#include "shell/Translations.h"
#include "support/ApplicationOptions.h"
#include "support/DesktopTestKit.h"
#include "support/LayoutChecks.h"
#include "support/TestApplication.h"
#include "timelog/TimeLog.h"
#include "timelog/WeeklyReport.h"
#include "ui/Appearance.h"
#include "ui/Brand.h"
#include "ui/OnboardingView.h"
#include "ui/PopoverView.h"
#include "ui/SaveModeView.h"
#include "ui/SaveModel.h"
#include "ui/TemplateGalleryView.h"
#include "ui/UpdateView.h"
#include "ui/WeeklyReportView.h"
#include "ui/Widgets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QImage>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace {

using Build = std::function<std::unique_ptr<QWidget>(Application&)>;

struct Screen {
    QString name;
    Build build;
};

std::shared_ptr<SaveModel> saveModel(int apps)
{
    QList<WindowSnapshot> windows;
    for (int i = 0; i < apps; ++i) {
        WindowSnapshot window;
        window.bundleID = QStringLiteral("org.example.app%1").arg(i);
        window.appName = QStringLiteral("Application %1").arg(i + 1);
        window.x = 40 * i;
        window.y = 30;
        window.width = 600;
        window.height = 400;
        windows.append(window);
    }
    auto model = std::make_shared<SaveModel>(windows);
    model->setName(QStringLiteral("Coding"));
    return model;
}

std::unique_ptr<QWidget> settingsPage(Application& application, SettingsTab tab)
{
    application.settings().setTab(tab);
    if (tab == SettingsTab::modes && !application.store().modes().isEmpty())
        application.settings().setSelection(application.store().modes().constFirst().id);
    return std::make_unique<SettingsView>(application.settings(), application.settingsPages());
}

QList<Screen> screens()
{
    QList<Screen> list;
    for (const SettingsView::Item& item : SettingsView::items()) {
        const SettingsTab tab = item.tab;
        list.append({QStringLiteral("settings ") + item.title,
                     [tab](Application& application) { return settingsPage(application, tab); }});
    }
    for (const int apps : {2, 4, 9})
        list.append({QStringLiteral("save window, %1 apps").arg(apps),
                     [apps](Application&) {
                         return std::make_unique<SaveModeView>(
                             saveModel(apps),
                             [](const QString&, const QList<WindowSnapshot>&, const std::optional<LayoutTemplate>&) {},
                             [] {});
                     }});
    list.append({QStringLiteral("gallery"),
                 [](Application& application) {
                     return std::make_unique<TemplateGalleryView>(
                         application.store(), [](const ModeRecipe&) {}, [](const Mode&) {}, [] {},
                         TemplateGalleryView::standardColumns(),
                         TemplateGalleryView::AppSources{&application.installed(), &application.icons()});
                 }});
    list.append({QStringLiteral("popover"), [](Application& application) {
                     TimeLog& timeLog = application.timeLog();
                     return std::make_unique<PopoverView>(
                         application.store(), application.access(), PopoverView::Actions{},
                         PopoverView::sources(application.preferences(), application.platform().desktop(),
                                              application.hotKeys(),
                                              [&timeLog](const QUuid& id) { return timeLog.today(id); }),
                         [] {});
                 }});
    list.append({QStringLiteral("welcome guide"), [](Application& application) {
                     return std::make_unique<OnboardingView>(application.access(), application.store(),
                                                             OnboardingView::Actions{[] {}, [] {}, [] {}});
                 }});
    list.append({QStringLiteral("weekly report"),
                 [](Application& application) {
                     const QDateTime start = application.weeklyReport().lastWeek().start;
                     return std::make_unique<WeeklyReportView>(
                         Snapshots::sampleWeek(application.store().modes(), start), WeeklyReportView::Actions{});
                 }});
    list.append({QStringLiteral("update window"), [](Application& application) {
                     return std::make_unique<UpdateView>(Snapshots::sampleRelease(), application.updates(),
                                                         UpdateView::Actions{});
                 }});
    return list;
}

// Lays `view` out in a window of its fixed (or fitting) size, as the program shows it.
class Shown {
public:
    Shown(QWidget& view, Appearance::Scheme scheme)
        : m_view(view)
    {
        Appearance::apply(m_window, scheme);
        auto* layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->addWidget(&view);
        m_window.show();
        layout->activate();
        EXPECT_TRUE(LayoutChecks::settle(view)) << "the screen's layout never came to rest";
    }

    ~Shown()
    {
        m_window.hide();
        m_view.setParent(nullptr); // the view is the caller's
    }
    Shown(const Shown&) = delete;
    Shown& operator=(const Shown&) = delete;

private:
    QWidget& m_view;
    QWidget m_window;
};

// Every screen at its fixed size, light and dark, in English and Indonesian: no widget reaches
// past its window and no one-line label is cut where its text fits the window.
TEST(ScreenLayout, EveryScreenKeepsItsWidgetsAndLabelsInsideItsWindow)
{
    ensureApplication();
    auto* qt = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(qt, nullptr);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SimPlatform platform;
    Application application(platform, optionsIn(folder.path()));
    application.store().setPersist(false);
    QList<Mode> modes = Snapshots::sampleModes(platform.desktop().screens());
    // The mode editor shows the first mode: with items under "Also open with this mode" too.
    modes.first().openItems = QStringList{QStringLiteral("https://docs.example.com/team/handbook"),
                                          QStringLiteral("/home/someone/Documents/Quarterly plan with a rather long name.odt")};
    application.store().setModes(modes);
    const QPalette before = QApplication::palette();
    const QString styleBefore = QApplication::style()->name();

    for (const bool indonesian : {false, true}) {
        std::optional<Translations> translations;
        if (indonesian) {
            translations.emplace(QLocale(QLocale::Indonesian, QLocale::Indonesia));
            ASSERT_TRUE(translations->isInstalled());
        }
        for (const Appearance::Scheme scheme : {Appearance::Scheme::light, Appearance::Scheme::dark}) {
            Appearance::force(scheme);
            Appearance::apply(*qt);
            for (const Screen& screen : screens()) {
                const std::string where = screen.name.toStdString() + (indonesian ? ", Indonesian" : ", English")
                                        + (scheme == Appearance::Scheme::dark ? ", dark" : ", light");
                SCOPED_TRACE(where);
                std::unique_ptr<QWidget> view = screen.build(application);
                Shown shown(*view, scheme);
                const QStringList faults = LayoutChecks::outside(*view) + LayoutChecks::cutLabels(*view);
                EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
            }
        }
    }
    Appearance::force(std::nullopt);
    QApplication::setStyle(styleBefore);
    QApplication::setPalette(before);
}

// The dark look's dividers and empty check boxes, as drawn: their lines stand out from what
// lies around them by at least 1.5:1.
TEST(ScreenLayout, DarkDividersAndCheckBoxOutlinesCanBeSeen)
{
    ensureApplication();
    auto* qt = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(qt, nullptr);
    const QPalette before = QApplication::palette();
    const QString styleBefore = QApplication::style()->name();
    Appearance::force(Appearance::Scheme::dark);
    Appearance::apply(*qt);
    const QPalette dark = Appearance::palette(Appearance::Scheme::dark);

    QWidget window;
    Appearance::apply(window, Appearance::Scheme::dark);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(10, 10, 10, 10);
    auto* box = new QCheckBox(QStringLiteral("Slack"));
    layout->addWidget(box);
    layout->addWidget(Widgets::divider());
    window.resize(200, 80);
    window.show();
    layout->activate();
    const QImage image = window.grab().toImage();

    // The divider's own colour against the window.
    const auto* line = window.findChild<QFrame*>();
    ASSERT_NE(line, nullptr);
    const QPoint onLine = line->mapTo(&window, QPoint(line->width() / 2, 0));
    EXPECT_GE(LayoutChecks::contrast(image.pixelColor(onLine), dark.color(QPalette::Window)), 1.5);

    // The check box's outline: the strongest pixel of its indicator's left edge against the
    // window and against the box's own face.
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).translated(box->mapTo(&window, QPoint(0, 0)));
    double best = 0;
    for (int y = indicator.top() + 2; y < indicator.bottom() - 1; ++y)
        best = std::max(best, std::min(LayoutChecks::contrast(image.pixelColor(indicator.left(), y),
                                                              dark.color(QPalette::Window)),
                                       LayoutChecks::contrast(image.pixelColor(indicator.left(), y),
                                                              dark.color(QPalette::Base))));
    EXPECT_GE(best, 1.5);

    Appearance::force(std::nullopt);
    QApplication::setStyle(styleBefore);
    QApplication::setPalette(before);
}

} // namespace
