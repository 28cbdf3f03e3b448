#include "app/Application.h"
#include "core/Localized.h"
#include "core/ShortcutModifier.h"
#include "devtools/Snapshots.h"
#include "modes/Layout.h"
#include "modes/LayoutTemplate.h"
#include "modes/ModeStore.h"
#include "modes/SnapAction.h"
#include "platform/Desktop.h"
#include "platform/sim/SimPlatform.h"
#include "settings/AlsoOpenSection.h"
#include "settings/FormSwitch.h"
#include "settings/GeneralTab.h"
#include "settings/ModeBasicsSection.h"
#include "settings/ModeDetail.h"
#include "settings/ModeListModel.h"
#include "settings/ModeListRow.h"
#include "settings/ModeListView.h"
#include "settings/ModesTab.h"
#include "settings/ModifierPicker.h"
#include "settings/SettingsState.h"
#include "settings/SettingsView.h"
#include "settings/ShortcutKeys.h"
#include "shell/Relocate.h"
#include "shell/Translations.h"
#include "support/ApplicationOptions.h"
#include "support/DesktopTestKit.h"
#include "support/InkColumns.h"
#include "support/LayoutChecks.h"
#include "support/Renders.h"
#include "support/TestApplication.h"
#include "timelog/TimeLog.h"
#include "timelog/WeeklyReport.h"
#include "ui/Appearance.h"
#include "ui/Brand.h"
#include "ui/Capsule.h"
#include "ui/HoverRow.h"
#include "ui/KeyCaps.h"
#include "ui/KeyHint.h"
#include "ui/MenuLine.h"
#include "ui/ModeButton.h"
#include "ui/OnboardingView.h"
#include "ui/OneLine.h"
#include "ui/PaletteList.h"
#include "ui/PaletteModel.h"
#include "ui/PaletteRow.h"
#include "ui/PaletteView.h"
#include "ui/PopoverView.h"
#include "ui/QuestionView.h"
#include "ui/RecipeCard.h"
#include "ui/ReportModel.h"
#include "ui/ReportView.h"
#include "ui/SaveModeView.h"
#include "ui/SaveModel.h"
#include "ui/StepRow.h"
#include "ui/TemplateGalleryView.h"
#include "ui/TemplatePicker.h"
#include "ui/TemplateTile.h"
#include "ui/UpdateView.h"
#include "ui/WeeklyReportView.h"
#include "ui/Widgets.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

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

std::unique_ptr<TemplateGalleryView> gallery(Application& application)
{
    return std::make_unique<TemplateGalleryView>(
        application.store(), [](const ModeRecipe&) {}, [](const Mode&) {}, [] {}, TemplateGalleryView::standardColumns(),
        TemplateGalleryView::AppSources{&application.installed(), &application.icons()});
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
    list.append({QStringLiteral("save window, every layout"), [](Application&) {
                     auto view = std::make_unique<SaveModeView>(
                         saveModel(3),
                         [](const QString&, const QList<WindowSnapshot>&, const std::optional<LayoutTemplate>&) {},
                         [] {});
                     if (QToolButton* more = view->picker()->moreButton())
                         more->click();
                     return view;
                 }});
    list.append({QStringLiteral("gallery"), [](Application& application) { return gallery(application); }});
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
    list.append({QStringLiteral("offer to move"), [](Application&) {
                     const Relocate::Offer offer = Relocate::offerTexts();
                     return std::make_unique<QuestionView>(offer.message, offer.informativeText, offer.action,
                                                           offer.decline);
                 }});
    return list;
}

// The layout tiles of `view` shown now that cut their names.
QStringList cutTileNames(const QWidget& view)
{
    QStringList found;
    QList<TemplateTile*> tiles;
    for (const TemplatePicker* picker : view.findChildren<TemplatePicker*>())
        tiles += picker->shownTiles();
    for (const TemplateTile* tile : std::as_const(tiles)) {
        if (!tile->isVisibleTo(&view))
            continue;
        const QStringList lines = TemplateTile::titleLines(tile->title(), TemplateTile::titleWidth(tile->width()));
        if (lines.join(u' ') != tile->title())
            found.append(QStringLiteral("tile \"%1\" shows \"%2\"").arg(tile->title(), lines.join(u'/')));
    }
    return found;
}

enum class Edge {
    left,
    right,
    top,
    bottom
};

// The pixel `along` the edge of `box` (a column of a top or bottom edge, a row of a side) and
// `depth` pixels in from the box's outermost line there; outside it for a negative depth.
QPoint onEdge(const QRect& box, Edge edge, int along, int depth)
{
    switch (edge) {
    case Edge::left:
        return {box.left() + depth, along};
    case Edge::right:
        return {box.right() - depth, along};
    case Edge::top:
        return {along, box.top() + depth};
    case Edge::bottom:
        return {along, box.bottom() - depth};
    }
    return {};
}

// How one edge of an outline drawn along `box` stands out: the strongest pixel of the straight
// middle third of the edge, in its two outermost lines of pixels, each pixel taken against what
// lies `outside` pixels outside the box and three inside it (the weaker of the two). An outline
// whose edge falls between two lines of pixels shows there only as a blend of its colour and
// what is around it.
double edgeContrast(const QImage& image, const QRect& box, Edge edge, int outside = 2)
{
    const bool across = edge == Edge::top || edge == Edge::bottom;
    const int first = across ? box.left() : box.top();
    const int length = across ? box.width() : box.height();
    double best = 0;
    for (int along = first + length / 3; along <= first + length - 1 - length / 3; ++along) {
        const QColor around = image.pixelColor(onEdge(box, edge, along, -outside));
        const QColor inside = image.pixelColor(onEdge(box, edge, along, 3));
        for (int depth = 0; depth <= 1; ++depth) {
            const QColor line = image.pixelColor(onEdge(box, edge, along, depth));
            best = std::max(best, std::min(LayoutChecks::contrast(line, around), LayoutChecks::contrast(line, inside)));
        }
    }
    return best;
}

// How a field's or a check box's outline stands out: its left edge (edgeContrast).
double outlineContrast(const QImage& image, const QRect& box)
{
    return edgeContrast(image, box, Edge::left);
}

// The room around a widget drawn by renderedAt(), in logical pixels.
constexpr int renderMargin = 4;

// `widget` drawn on its window colour, `renderMargin` in from the edges, into a picture of
// `ratio` device pixels to a logical one, as a screen scaled by that much shows it.
QImage renderedAt(QWidget& widget, qreal ratio)
{
    const QSize size = widget.size() + QSize(2 * renderMargin, 2 * renderMargin);
    QImage image(QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(widget.palette().color(QPalette::Window));
    widget.render(&image, QPoint(renderMargin, renderMargin));
    return image;
}

// `rect` of a widget in the device pixels of its picture by renderedAt() at `ratio`.
QRect inDevicePixels(const QRectF& rect, qreal ratio)
{
    const QRectF placed = rect.translated(renderMargin, renderMargin);
    return QRectF(placed.topLeft() * ratio, placed.size() * ratio).toAlignedRect();
}

// How the text of `label` stands out as drawn: its strongest pixel against the colour that
// covers most of the label, its background.
double textContrast(const QImage& image, const QRect& label)
{
    QHash<QRgb, int> counts;
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(background))
            background = it.key();
    double best = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, LayoutChecks::contrast(QColor(it.key()), QColor(background)));
    return best;
}

// A translucent colour as it shows over an opaque one.
QColor over(const QColor& colour, const QColor& background)
{
    const float alpha = colour.alphaF();
    return QColor::fromRgbF(colour.redF() * alpha + background.redF() * (1 - alpha),
                            colour.greenF() * alpha + background.greenF() * (1 - alpha),
                            colour.blueF() * alpha + background.blueF() * (1 - alpha));
}

QRect placeIn(const QWidget& widget, const QWidget& window)
{
    return {widget.mapTo(&window, QPoint(0, 0)), widget.size()};
}

// The first part of `view` of the type `Part` (a page of the settings window, a section):
// the parts have no meta-object of their own.
template <typename Part>
Part* partOf(const QWidget& view)
{
    for (QWidget* child : view.findChildren<QWidget*>())
        if (auto* part = dynamic_cast<Part*>(child))
            return part;
    return nullptr;
}

// The chosen row of `picker`'s drop-down, as drawn when it opens: its text against the selection.
double chosenRowContrast(QComboBox& picker)
{
    picker.showPopup();
    const QAbstractItemView* rows = picker.view();
    EXPECT_TRUE(rows->isVisible()) << "the drop-down did not open";
    // The drop-down as a whole: a menu-like one leaves its rows' own background clear.
    QWidget* popup = rows->window();
    const QImage image = popup->grab().toImage();
    const QRect viewport = placeIn(*rows->viewport(), *popup);
    // A row may reach past the drop-down's edge.
    const QRect chosen = rows->visualRect(rows->currentIndex()).translated(viewport.topLeft()).intersected(viewport);
    const double ratio = textContrast(image, chosen);
    picker.hidePopup();
    return ratio;
}

// The first action of `menu`, as drawn active: its text against the selection.
double activeMenuItemContrast(QMenu& menu)
{
    const QList<QAction*> actions = menu.actions();
    const auto first = std::find_if(actions.cbegin(), actions.cend(),
                                    [](const QAction* action) { return !action->isSeparator() && action->isEnabled(); });
    EXPECT_NE(first, actions.cend()) << "the menu holds no action";
    if (first == actions.cend())
        return 0;
    menu.popup(QPoint(0, 0));
    menu.setActiveAction(*first);
    const QImage image = menu.grab().toImage();
    const double ratio = textContrast(image, menu.actionGeometry(*first));
    menu.hide();
    return ratio;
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

// The program over the simulated desktop, its files in a folder of their own.
struct SimulatedProgram {
    SimulatedProgram()
    {
        ensureApplication();
        application = std::make_unique<Application>(platform, optionsIn(folder.path()));
    }

    QTemporaryDir folder;
    SimPlatform platform;
    std::unique_ptr<Application> application;
};

// Runs `check` in the light and in the dark look, which the application is given first.
void inEveryLook(const std::function<void(Appearance::Scheme scheme)>& check)
{
    auto* qt = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(qt, nullptr);
    const QPalette before = QApplication::palette();
    const QString styleBefore = QApplication::style()->name();
    for (const Appearance::Scheme scheme : {Appearance::Scheme::light, Appearance::Scheme::dark}) {
        Appearance::force(scheme);
        Appearance::apply(*qt);
        check(scheme);
    }
    Appearance::force(std::nullopt);
    QApplication::setStyle(styleBefore);
    QApplication::setPalette(before);
}

// Runs `check` in English and in Indonesian, each in the light and in the dark look. `where`
// names the language and the look.
void inEveryLanguageAndLook(const std::function<void(const std::string& where, Appearance::Scheme scheme)>& check)
{
    for (const bool indonesian : {false, true}) {
        std::optional<Translations> translations;
        if (indonesian) {
            translations.emplace(QLocale(QLocale::Indonesian, QLocale::Indonesia));
            ASSERT_TRUE(translations->isInstalled());
        }
        inEveryLook([&](Appearance::Scheme scheme) {
            check(std::string(indonesian ? "Indonesian" : "English")
                      + (scheme == Appearance::Scheme::dark ? ", dark" : ", light"),
                  scheme);
        });
    }
}

// Every screen at its fixed size, light and dark, in English and Indonesian: no widget reaches
// past its window, no one-line label is cut where its text fits the window and no layout tile
// cuts its name.
TEST(ScreenLayout, EveryScreenKeepsItsWidgetsAndLabelsInsideItsWindow)
{
    SimulatedProgram program;
    ASSERT_TRUE(program.folder.isValid());
    Application& application = *program.application;
    application.store().setPersist(false);
    QList<Mode> modes = Snapshots::sampleModes(program.platform.desktop().screens());
    // The mode editor shows the first mode: with items under "Also open with this mode" too.
    modes.first().openItems = QStringList{QStringLiteral("https://docs.example.com/team/handbook"),
                                          QStringLiteral("/home/someone/Documents/Quarterly plan with a rather long name.odt")};
    application.store().setModes(modes);

    inEveryLanguageAndLook([&application](const std::string& languageAndLook, Appearance::Scheme scheme) {
        for (const Screen& screen : screens()) {
            const std::string where = screen.name.toStdString() + ", " + languageAndLook;
            SCOPED_TRACE(where);
            std::unique_ptr<QWidget> view = screen.build(application);
            Shown shown(*view, scheme);
            const QStringList faults = LayoutChecks::outside(*view) + LayoutChecks::cutLabels(*view) + cutTileNames(*view);
            EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        }
    });
}

// The columns of `area` in which `drawn` differs from `under`: what was drawn over it.
QList<int> changedColumns(const QImage& under, const QImage& drawn, const QRect& area)
{
    QList<int> columns;
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (under.pixel(x, y) != drawn.pixel(x, y)) {
                columns.append(x);
                break;
            }
        }
    }
    return columns;
}

// The box of the pixels of `area` in which `drawn` differs from `under`: what was drawn over
// it. Empty where nothing was.
QRect changedBox(const QImage& under, const QImage& drawn, const QRect& area)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (under.pixel(x, y) != drawn.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Where a button draws its icon and its label: the button is drawn with a clear icon and a
// clear label (its face), then with its icon, then with its label too.
struct IconAndLabel {
    QRect icon;
    QRect label;
    QImage face;
};
IconAndLabel drawnIconAndLabel(QAbstractButton& button)
{
    const QPalette colours = button.palette();
    const QIcon icon = button.icon();
    QPixmap clearIcon(button.iconSize());
    clearIcon.fill(Qt::transparent);
    QPalette clearLabel = colours;
    clearLabel.setColor(QPalette::ButtonText, Qt::transparent);
    button.setPalette(clearLabel);
    button.setIcon(QIcon(clearIcon));
    const QImage face = button.grab().toImage();
    button.setIcon(icon);
    const QImage withIcon = button.grab().toImage();
    button.setPalette(colours);
    const QImage withLabel = button.grab().toImage();
    return {changedBox(face, withIcon, face.rect()), changedBox(withIcon, withLabel, face.rect()), face};
}

// The free columns between a button's icon and its label as drawn.
int iconLabelGap(QAbstractButton& button)
{
    const IconAndLabel drawn = drawnIconAndLabel(button);
    if (drawn.icon.isEmpty() || drawn.label.isEmpty())
        return -1;
    return drawn.label.left() - drawn.icon.right() - 1;
}

// The Modes page within a settings view; the page has no meta-object of its own to find it by.
ModesTab* modesTabIn(const QWidget& view)
{
    for (QWidget* child : view.findChildren<QWidget*>())
        if (auto* page = dynamic_cast<ModesTab*>(child))
            return page;
    return nullptr;
}

// Runs `check` on the settings window's Modes page, shown with the sample modes and the first
// one in its editor, in every language and look.
void onEveryModesPage(const std::function<void(const std::string& where, ModesTab& page, QWidget& view)>& check)
{
    SimulatedProgram program;
    ASSERT_TRUE(program.folder.isValid());
    Application& application = *program.application;
    application.store().setPersist(false);
    application.store().setModes(Snapshots::sampleModes(program.platform.desktop().screens()));

    inEveryLanguageAndLook([&application, &check](const std::string& where, Appearance::Scheme scheme) {
        SCOPED_TRACE(where);
        std::unique_ptr<QWidget> view = settingsPage(application, SettingsTab::modes);
        Shown shown(*view, scheme);
        ModesTab* const page = modesTabIn(*view);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->editor(), nullptr);
        check(where, *page, *view);
    });
}

// The Modes page: the editor's "Update with current layout" and "Delete" and the list's "New
// mode" keep a clear gap between icon and label, "New mode" its menu's arrow beside its label,
// and the list's caption ("MODES") one before its count.
TEST(ScreenLayout, IconsAndCountsStandApartFromTheirLabels)
{
    onEveryModesPage([](const std::string&, ModesTab& page, QWidget&) {
        for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
                 page.editor()->updateButton(), page.editor()->deleteButton(), page.newModeMenu()})
            EXPECT_GE(iconLabelGap(*button), 5) << button->text().toStdString();

        // "New mode" pulls down its menu: the arrow, all its face shows on the page's ground
        // (its button is flat), stands after the label, no lower than its letters, inside the
        // button.
        const IconAndLabel drawn = drawnIconAndLabel(*page.newModeMenu());
        QImage bare(drawn.face.size(), drawn.face.format());
        bare.fill(drawn.face.pixel(0, 0));
        const QRect arrow = changedBox(bare, drawn.face, drawn.face.rect());
        ASSERT_FALSE(arrow.isEmpty()) << "no arrow";
        ASSERT_FALSE(drawn.label.isEmpty()) << "no label";
        EXPECT_GE(arrow.left() - drawn.label.right() - 1, 3) << "the arrow touches the label";
        EXPECT_GE(arrow.top(), drawn.label.top()) << "the arrow stands above the label";
        EXPECT_LE(arrow.bottom(), drawn.label.bottom()) << "the arrow hangs below the label's baseline";
        EXPECT_LE(arrow.right(), drawn.face.width() - 3) << "the arrow is at the button's edge";

        const Capsule* count = page.countBadge();
        const QImage image = page.grab().toImage();
        const QRect badge(count->mapTo(&page, QPoint(0, 0)), count->size());
        const QRgb ground = image.pixel(1, badge.center().y());
        QImage plain(image.size(), image.format());
        plain.fill(ground);
        const QList<int> ink = changedColumns(plain, image, QRect(QPoint(0, badge.top()), badge.bottomRight()));
        const auto badgeStart = std::find_if(ink.begin(), ink.end(), [&badge](int x) { return x >= badge.left(); });
        ASSERT_NE(badgeStart, ink.begin()) << "no caption before the count";
        ASSERT_NE(badgeStart, ink.end()) << "no count";
        EXPECT_GE(*badgeStart - *(badgeStart - 1) - 1, 6);
    });
}

// Where a picture of `what`, in the language and look `where` names, goes for people to look at.
QString picturePath(const QString& what, const std::string& where)
{
    const QString name = QString::fromStdString(where).toLower().remove(u',').replace(u' ', u'-');
    return QDir(artefactsDir()).filePath(QStringLiteral("%1-%2.png").arg(what, name));
}

// The mode editor's footer, in either language and look: "Update with current layout" and
// "Delete" share one line. The footers are saved as pictures for people to look at.
TEST(ScreenLayout, TheModeEditorsActionsShareOneLine)
{
    onEveryModesPage([](const std::string& where, ModesTab& page, QWidget& view) {
        ModeDetail* editor = page.editor();
        const QRect update = placeIn(*editor->updateButton(), view);
        const QRect remove = placeIn(*editor->deleteButton(), view);
        EXPECT_EQ(update.center().y(), remove.center().y())
            << "\"" << editor->updateButton()->text().toStdString() << "\" is " << update.width() << " px wide, \""
            << editor->deleteButton()->text().toStdString() << "\" " << remove.width() << " px, their row "
            << editor->updateButton()->parentWidget()->width() << " px";
        EXPECT_LT(update.right(), remove.left());
        editor->updateButton()->parentWidget()->grab().save(picturePath("mode-editor-actions", where));
    });
}

// The mode editor's Name and Icon fields as the program fills them on selecting a mode, in
// either language and look: a text too long for the field shows its start, its first letter as
// far in from the field's edge (the field's padding) as a text that fits. (A mode file may hold
// any text as the symbol.) The editor's third field, the link, is only ever emptied by the
// program. The fields are saved as pictures for people to look at.
TEST(ScreenLayout, TheModeEditorsFieldsShowTheStartOfALongText)
{
    SimulatedProgram program;
    ASSERT_TRUE(program.folder.isValid());
    Application& application = *program.application;
    application.store().setPersist(false);
    QList<Mode> modes = Snapshots::sampleModes(program.platform.desktop().screens());
    const QString longText = QStringLiteral("Weekly planning with the product design team");
    modes[1].name = longText;
    modes[1].symbol = longText;
    application.store().setModes(modes);

    inEveryLanguageAndLook([&](const std::string& where, Appearance::Scheme scheme) {
        SCOPED_TRACE(where);
        std::unique_ptr<QWidget> view = settingsPage(application, SettingsTab::modes);
        Shown shown(*view, scheme);
        ModesTab* const page = modesTabIn(*view);
        ASSERT_NE(page, nullptr);
        // Selected as a click on its row selects it.
        page->list()->setCurrentIndex(page->model()->index(1));
        EXPECT_TRUE(LayoutChecks::settle(*view)) << "the screen's layout never came to rest";
        auto* basics = partOf<ModeBasicsSection>(*view);
        ASSERT_NE(basics, nullptr);
        basics->grab().save(picturePath("mode-editor-fields", where));

        for (QLineEdit* field : {basics->nameField(), basics->iconField()}) {
            SCOPED_TRACE(field == basics->nameField() ? "name" : "icon");
            ASSERT_EQ(field->text(), longText);
            ASSERT_FALSE(field->hasFocus());
            // Where the field's text begins: inside its frame, past its own margin.
            QStyleOptionFrame frame;
            frame.initFrom(field);
            frame.rect = field->rect();
            frame.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, field);
            const QRect contents =
                field->style()->subElementRect(QStyle::SE_LineEditContents, &frame, field).marginsRemoved(field->textMargins());
            // Between the frame's rounded ends, past its left line.
            const QRect area(contents.left(), field->height() / 2 - 4, contents.width(), 8);
            const QRgb ground = field->palette().color(QPalette::Base).rgb();
            const QImage filled = field->grab().toImage();
            const QList<std::pair<int, int>> ink = inkRuns(filled, area, ground);
            ASSERT_FALSE(ink.isEmpty()) << "no text in the field";

            // The same field with the text's first word, which fits.
            const QString firstWord = longText.section(u' ', 0, 0);
            field->setText(firstWord);
            const QImage fitting = field->grab().toImage();
            field->setText(longText);
            const QList<std::pair<int, int>> wordInk = inkRuns(fitting, area, ground);
            ASSERT_FALSE(wordInk.isEmpty());

            EXPECT_EQ(ink.constFirst().first, wordInk.constFirst().first)
                << "the text begins " << ink.constFirst().first - contents.left() << " px into the field, a fitting one "
                << wordInk.constFirst().first - contents.left() << " px";
            EXPECT_GE(ink.constFirst().first, contents.left() + 2) << "the first letter touches the field's edge";
            // The first word is drawn where the fitting text draws it: the text shows its start.
            const QRect word(QPoint(contents.left(), 0), QPoint(wordInk.constLast().second, field->height() - 1));
            EXPECT_TRUE(filled.copy(word) == fitting.copy(word)) << "the field does not show the text's first word";
        }
    });
}

// The popover's row of a mode, in English and Indonesian, under ⌃⌥ and under the wider
// ⌃⌥Super, light and dark: its summary fits the room the key cap leaves and keeps today's time
// whole. Where the whole summary does not fit, the template's title gives way first (shortened
// to at least four letters and an ellipsis, else left out), then the number of applications.
// What each row shows is printed.
TEST(ScreenLayout, ThePopoversSummariesFitAndKeepTodaysTimeWhole)
{
    SimulatedProgram program;
    ASSERT_TRUE(program.folder.isValid());
    Application& application = *program.application;
    application.store().setPersist(false);
    // "Coding": three windows of three applications.
    const Mode sample = Snapshots::sampleModes(program.platform.desktop().screens()).constFirst();
    struct Case {
        const char* name;
        std::optional<LayoutTemplate> layout;
        double seconds;
    };
    const QList<Case> cases{
        {"no template, a few minutes", std::nullopt, 5 * 60},
        {"no template, 12 h 59 m", std::nullopt, 12 * 3600 + 59 * 60},
        {"a short title, no time yet", LayoutTemplate::grid, 30},
        {"a long title, no time yet", LayoutTemplate::allFull, 0},
        {"a short title, 1 h 12 m", LayoutTemplate::split70, 72 * 60},
        {"main and stack, 3 m", LayoutTemplate::mainStack, 3 * 60},
        {"main and stack, 12 h 59 m", LayoutTemplate::mainStack, 12 * 3600 + 59 * 60},
        {"stack and main, 10 h 10 m", LayoutTemplate::mainStackRight, 10 * 3600 + 10 * 60},
        {"equal columns, 12 h 59 m", LayoutTemplate::columns3, 12 * 3600 + 59 * 60},
        {"all full screen, 12 h 59 m", LayoutTemplate::allFull, 12 * 3600 + 59 * 60},
    };
    const QString separator = QStringLiteral(" \u00B7 ");
    inEveryLanguageAndLook([&](const std::string& language, Appearance::Scheme scheme) {
        for (const ShortcutModifier modifier : {ShortcutModifier::ctrlOpt, ShortcutModifier::ctrlOptCmd}) {
            ShortcutModifier::setCurrent(modifier, application.preferences());
            for (const Case& c : cases) {
                const std::string where = language + ", " + modifier.glyphs().toStdString() + ", " + c.name;
                SCOPED_TRACE(where);
                Mode mode = sample;
                mode.layoutTemplate = c.layout;
                application.store().setModes({mode});
                const double seconds = c.seconds;
                PopoverView view(application.store(), application.access(), PopoverView::Actions{},
                                 PopoverView::sources(application.preferences(), application.platform().desktop(),
                                                      application.hotKeys(), [seconds](const QUuid&) { return seconds; }),
                                 [] {});
                Shown shown(view, scheme);
                ASSERT_EQ(view.modeButtons().size(), 1);
                const ModeButton& row = *view.modeButtons().constFirst();
                QList<const OneLine*> lines; // the name, then the summary
                for (const QWidget* child : row.findChildren<QWidget*>())
                    if (const auto* line = dynamic_cast<const OneLine*>(child))
                        lines.append(line);
                ASSERT_EQ(lines.size(), 2);
                const OneLine& summary = *lines[1];

                const QString apps = localized(QStringLiteral("%d apps"), qint64(mode.appCount()));
                const QString layout = c.layout ? LayoutTemplates::title(*c.layout) : QString();
                const QString today =
                    seconds >= 60 ? localized(QStringLiteral("%@ today"), TimeLog::text(seconds)) : QString();
                QStringList whole{apps};
                for (const QString& part : {layout, today})
                    if (!part.isEmpty())
                        whole.append(part);
                const QString text = summary.shownText();
                const QFontMetricsF metrics(summary.lineFont());
                const qreal room = summary.width();
                if (scheme == Appearance::Scheme::light)
                    std::cout << where << " | " << text.toStdString() << '\n';

                EXPECT_LE(metrics.horizontalAdvance(text), room) << text.toStdString();
                if (!today.isEmpty()) {
                    EXPECT_TRUE(text.endsWith(today)) << "today's time is cut: " << text.toStdString();
                }
                if (metrics.horizontalAdvance(whole.join(separator)) <= room) {
                    EXPECT_EQ(text, whole.join(separator)) << "the whole summary fits";
                }
                // The parts kept, in order: the template's title shortened at most.
                const QStringList kept = text.split(separator);
                const bool keepsApps = kept.constFirst() == apps;
                const QStringList rest = kept.mid(keepsApps ? 1 : 0);
                const bool keepsLayout = !layout.isEmpty() && !rest.isEmpty() && rest.constFirst() != today;
                if (keepsLayout) {
                    const QString& title = rest.constFirst();
                    const bool shortened = title.endsWith(QChar(0x2026)) && title.size() > 4
                                        && layout.startsWith(title.chopped(1));
                    EXPECT_TRUE(title == layout || shortened) << "the title shows as " << title.toStdString();
                    EXPECT_TRUE(keepsApps) << "the application count gave way before the template's title";
                }
                EXPECT_EQ(rest.size(), (keepsLayout ? 1 : 0) + (today.isEmpty() ? 0 : 1)) << text.toStdString();
                if (!keepsApps) {
                    EXPECT_GT(metrics.horizontalAdvance(apps + separator + today), room)
                        << "the application count gave way where it fits beside the time";
                }

                // The key cap shows whole, clear of the summary.
                const QLabel* hint = nullptr;
                for (const QLabel* label : row.findChildren<QLabel*>())
                    hint = label->text() == row.hintText() ? label : hint;
                ASSERT_NE(hint, nullptr);
                EXPECT_GE(hint->width(), hint->sizeHint().width());
                EXPECT_LT(summary.mapTo(&row, QPoint(summary.width(), 0)).x(), hint->mapTo(&row, QPoint(0, 0)).x());
            }
        }
    });
}

// The title of a popover action row as drawn: the widget that shows it, the text it draws (a
// label its whole text, cut by its edge where the label is too narrow; a OneLine what it fits
// to its width) and the font it draws it in. No widget where the row has no title.
struct DrawnTitle {
    const QWidget* widget = nullptr;
    QString text;
    QFont font;
};
DrawnTitle drawnTitle(const MenuLine& line)
{
    for (const QWidget* child : line.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child == line.shortcutLabel())
            continue;
        if (const auto* oneLine = dynamic_cast<const OneLine*>(child))
            return {child, oneLine->shownText(), oneLine->lineFont()};
        if (const auto* label = qobject_cast<const QLabel*>(child))
            return {child, label->text(), label->font()};
    }
    return {};
}

// The popover's action rows, in English and Indonesian, under every modifier set, light and
// dark: each title shows whole, or shortened with a whole "…" that fits its room, never cut by
// its edge, and its ink keeps clear of the row's hot-key hint. The popovers are saved as
// pictures for people to look at.
TEST(ScreenLayout, ThePopoversActionTitlesShowWholeOrEndInAWholeEllipsis)
{
    SimulatedProgram program;
    ASSERT_TRUE(program.folder.isValid());
    Application& application = *program.application;
    application.store().setPersist(false);
    application.store().setModes(Snapshots::sampleModes(program.platform.desktop().screens()));
    // A layout to go back to: the undo row shows, with its hint.
    application.store().setLayoutBeforeSwitch(QList<WindowSnapshot>{});
    const QChar ellipsis(0x2026);

    inEveryLanguageAndLook([&](const std::string& languageAndLook, Appearance::Scheme scheme) {
        for (const ShortcutModifier modifier : ShortcutModifier::all()) {
            ShortcutModifier::setCurrent(modifier, application.preferences());
            const std::string where = languageAndLook + ", " + modifier.glyphs().toStdString();
            SCOPED_TRACE(where);
            PopoverView view(application.store(), application.access(), PopoverView::Actions{},
                             PopoverView::sources(application.preferences(), application.platform().desktop(),
                                                  application.hotKeys(), [](const QUuid&) { return 0.0; }),
                             [] {});
            Shown shown(view, scheme);
            const QImage image = view.window()->grab().toImage();
            image.save(picturePath(QStringLiteral("popover-") + modifier.rawValue(), languageAndLook));

            for (const PopoverView::Row which : {PopoverView::Row::save, PopoverView::Row::templates, PopoverView::Row::undo,
                                                 PopoverView::Row::findMode, PopoverView::Row::settings, PopoverView::Row::quit}) {
                const MenuLine* line = view.menuLine(which);
                ASSERT_NE(line, nullptr) << "row " << int(which);
                const QString full = view.row(which)->accessibleName();
                SCOPED_TRACE(full.toStdString());
                const DrawnTitle title = drawnTitle(*line);
                ASSERT_NE(title.widget, nullptr);
                const bool shortened = title.text != full && title.text.endsWith(ellipsis)
                                    && full.startsWith(title.text.chopped(1).trimmed());
                EXPECT_TRUE(title.text == full || shortened) << "the title shows as " << title.text.toStdString();
                EXPECT_LE(QFontMetricsF(title.font).horizontalAdvance(title.text), title.widget->width())
                    << "\"" << title.text.toStdString() << "\" is cut by the edge of its " << title.widget->width() << " px";

                // As drawn: the ink reaches where the text's last letter ends (nothing of it is
                // cut off), and keeps clear of the hint's.
                const QRect room = placeIn(*title.widget, *view.window());
                const QRgb ground = image.pixel(room.left() - 2, room.top());
                const QList<std::pair<int, int>> titleInk = inkRuns(image, room, ground);
                ASSERT_FALSE(titleInk.isEmpty());
                QPainterPath outline;
                outline.addText(QPointF(0, 0), title.font, title.text);
                EXPECT_GE(titleInk.constLast().second - room.left(), int(std::ceil(outline.boundingRect().right())) - 2)
                    << "the last letter of \"" << title.text.toStdString() << "\" is cut";
                if (const QLabel* hint = line->shortcutLabel()) {
                    const QRect keys = placeIn(*hint, *view.window());
                    const QList<std::pair<int, int>> hintInk =
                        inkRuns(image, QRect(keys.left(), room.top(), keys.width(), room.height()), ground);
                    ASSERT_FALSE(hintInk.isEmpty());
                    EXPECT_GE(hintInk.constFirst().first - titleInk.constLast().second - 1, 6)
                        << "the title comes up against the hint";
                }
            }
        }
    });
}

// The gallery at its fixed size: the second row of cards shows whole, and the window's edge
// cuts the third row's cards well below their tops, so that their outlines, emoji and
// miniatures say that more follow, in either look and language.
TEST(ScreenLayout, TheGalleryShowsTheTopsOfItsThirdRow)
{
    SimulatedProgram program;
    ASSERT_TRUE(program.folder.isValid());
    Application& application = *program.application;

    inEveryLanguageAndLook([&application](const std::string& where, Appearance::Scheme scheme) {
        SCOPED_TRACE(where);
        std::unique_ptr<TemplateGalleryView> view = gallery(application);
        Shown shown(*view, scheme);
        QWidget* window = view->window();
        const QWidget* viewport = view->scrollArea()->viewport();
        // The first line of pixels the cards do not reach.
        const int cut = std::min(viewport->mapTo(window, QPoint(0, viewport->height())).y(),
                                 view->mapTo(window, QPoint(0, view->size().height())).y());
        const QImage image = window->grab().toImage();
        const QColor background = Appearance::palette(scheme).color(QPalette::Window);
        const QList<RecipeCard*> cards = view->cards();
        ASSERT_EQ(cards.size(), 9);
        for (int i = 3; i < 9; ++i) {
            SCOPED_TRACE(cards.at(i)->recipe().id.toStdString());
            const QRect face(cards.at(i)->mapTo(window, QPoint(0, 0)),
                             cards.at(i)->size() - QSize(RecipeCard::shadowRoom, RecipeCard::shadowRoom));
            if (i < 6) {
                EXPECT_LT(face.bottom(), cut) << "a card of the second row is cut";
                continue;
            }
            // Past the card's padding, into its emoji and miniature, and short of its end.
            EXPECT_GE(cut - face.top(), RecipeCard::padding + 12);
            EXPECT_LT(cut, face.bottom());
            // Its top edge stands out from the window.
            double edge = 0;
            for (int y = face.top(); y < face.top() + 2; ++y)
                edge = std::max(edge, LayoutChecks::contrast(image.pixelColor(face.center().x(), y), background));
            EXPECT_GE(edge, 1.5);
        }
    });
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

// The contrast figures of what the windows show, in the light and the dark look: the outlines
// of text fields (and a focused field's ring), check boxes and key caps (in the Modes list,
// selected or not, and on the General page) and the face of a switch that is on 3:1 or more
// against what lies on either side of them; secondary text, the selected mode's texts, the
// chosen rows of drop-downs and menus, link-style actions, Delete, the red message of the mode
// editor and the examples in empty fields 4.5:1 or more against their background, the report's
// two examples in one colour set apart from typed text. The figures are printed.
TEST(ScreenLayout, FieldsCheckBoxesSecondaryTextsAndExamplesStandOutInEitherLook)
{
    SimulatedProgram program;
    ASSERT_TRUE(program.folder.isValid());
    Application& application = *program.application;
    application.store().setPersist(false);
    application.store().setModes(Snapshots::sampleModes(program.platform.desktop().screens()));

    inEveryLook([&application](Appearance::Scheme scheme) {
        struct Figure {
            std::string what;
            double ratio;
            double least;
        };
        QList<Figure> figures;
        const QPalette colours = Appearance::palette(scheme);
        // Every edge of a key cap's outline, each against the cap's face and what lies around it:
        // under a cap with a lower edge (`lowerEdge` pixels), what lies past that edge.
        auto capOutline = [&figures](const std::string& what, const QImage& image, const QRect& cap, int lowerEdge = 0) {
            for (const auto& [edge, name] : {std::pair{Edge::left, "left"}, std::pair{Edge::right, "right"},
                                             std::pair{Edge::top, "top"}, std::pair{Edge::bottom, "bottom"}})
                figures.append({what + ", " + name + " edge",
                                edgeContrast(image, cap, edge, edge == Edge::bottom ? 2 + lowerEdge : 2), 3});
        };
        // Screens that scale by a whole or a fractional factor draw the outlines too.
        const QList<qreal> ratios{1.25, 1.5, 2};

        {
            SaveModeView view(
                saveModel(3), [](const QString&, const QList<WindowSnapshot>&, const std::optional<LayoutTemplate>&) {},
                [] {});
            Shown shown(view, scheme);
            // The name field has the focus as the window opens: its ring stands out too.
            EXPECT_TRUE(view.nameField()->hasFocus());
            const QImage focused = view.window()->grab().toImage();
            figures.append({"save window: focused name field's ring",
                            outlineContrast(focused, placeIn(*view.nameField(), *view.window())), 3});
            view.nameField()->clearFocus(); // a focused field shows the highlight instead
            const QImage image = view.window()->grab().toImage();
            figures.append({"save window: name field outline",
                            outlineContrast(image, placeIn(*view.nameField(), *view.window())), 3});
            QCheckBox* box = view.checkBox(QStringLiteral("org.example.app0"));
            QStyleOptionButton option;
            option.initFrom(box);
            const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            figures.append({"save window: check box outline",
                            outlineContrast(image, indicator.translated(box->mapTo(view.window(), QPoint(0, 0)))), 3});
        }
        {
            const std::unique_ptr<QWidget> page = settingsPage(application, SettingsTab::modes);
            Shown shown(*page, scheme);
            const QImage image = page->window()->grab().toImage();
            double weakest = 21;
            int fields = 0;
            for (const QLineEdit* field : page->findChildren<QLineEdit*>()) {
                const QRect place = placeIn(*field, *page->window());
                // Those the page shows without scrolling.
                if (!field->isVisibleTo(page.get()) || !field->hasFrame() || !image.rect().contains(place.adjusted(-2, 0, 0, 0)))
                    continue;
                ++fields;
                weakest = std::min(weakest, outlineContrast(image, place));
            }
            EXPECT_GE(fields, 2) << "the mode editor's fields were not found";
            figures.append({"mode editor: weakest field outline", weakest, 3});

            const ModesTab* modes = partOf<ModesTab>(*page);
            ASSERT_NE(modes, nullptr);
            // The selected first row of the list, as drawn.
            const ModeListView* list = modes->list();
            const QString keys = modes->model()->row(0).shortcut;
            ASSERT_FALSE(keys.isEmpty());
            ASSERT_TRUE(list->selectionModel()->isRowSelected(0));
            const QRect row = list->visualRect(modes->model()->index(0)).translated(list->viewport()->mapTo(page->window(), QPoint(0, 0)));
            const ModeListRow::Parts parts = ModeListRow::parts(QRectF(row), keys);
            figures.append({"modes list: selected row's name", textContrast(image, parts.name.toAlignedRect()), 4.5});
            figures.append({"modes list: selected row's app count", textContrast(image, parts.apps.toAlignedRect()), 4.5});
            const QRect cap = parts.shortcut.toAlignedRect();
            figures.append({"modes list: selected row's key cap text", textContrast(image, cap.adjusted(2, 2, -2, -2)), 4.5});
            capOutline("modes list: selected row's key cap outline", image, cap);
            // The second row, not selected.
            const QString otherKeys = modes->model()->row(1).shortcut;
            ASSERT_FALSE(otherKeys.isEmpty());
            const QRect other = list->visualRect(modes->model()->index(1)).translated(list->viewport()->mapTo(page->window(), QPoint(0, 0)));
            capOutline("modes list: a row's key cap outline", image,
                       ModeListRow::parts(QRectF(other), otherKeys).shortcut.toAlignedRect());
            for (const qreal ratio : ratios) {
                const QImage scaled = renderedAt(*list->viewport(), ratio);
                const std::string at = " at " + QString::number(ratio).toStdString() + "x";
                for (const int index : {0, 1}) {
                    const QRectF place = ModeListRow::parts(QRectF(list->visualRect(modes->model()->index(index))),
                                                            modes->model()->row(index).shortcut)
                                             .shortcut;
                    capOutline((index == 0 ? "modes list: selected row's key cap outline" : "modes list: a row's key cap outline") + at,
                               scaled, inDevicePixels(place, ratio));
                }
            }
            figures.append({"modes page: New mode menu's active item", activeMenuItemContrast(*modes->newModeMenu()->menu()), 4.5});

            // The message under the link field, which Add with the field empty shows, as drawn on
            // its section: the editor scrolls it out of sight.
            AlsoOpenSection* alsoOpen = partOf<AlsoOpenSection>(*modes->editor());
            ASSERT_NE(alsoOpen, nullptr);
            alsoOpen->linkField()->clear();
            alsoOpen->addLink();
            ASSERT_FALSE(alsoOpen->shownError().isEmpty());
            EXPECT_TRUE(LayoutChecks::settle(*page)) << "the screen's layout never came to rest";
            const QList<QLabel*> labels = alsoOpen->findChildren<QLabel*>();
            const auto message = std::find_if(labels.cbegin(), labels.cend(), [alsoOpen](const QLabel* label) {
                return label->isVisibleTo(alsoOpen) && label->text() == alsoOpen->shownError();
            });
            ASSERT_NE(message, labels.cend());
            const QImage section = alsoOpen->grab().toImage();
            figures.append({"mode editor: Also open's message", textContrast(section, placeIn(**message, *alsoOpen)), 4.5});

            // The editor's Delete, as its own picture: the editor scrolls it out of sight.
            QPushButton* remove = modes->editor()->deleteButton();
            const QImage button = remove->grab().toImage();
            figures.append({"mode editor: Delete label", textContrast(button, button.rect().adjusted(4, 4, -4, -4)), 4.5});
        }
        {
            const std::unique_ptr<QWidget> page = settingsPage(application, SettingsTab::general);
            Shown shown(*page, scheme);
            GeneralTab* general = partOf<GeneralTab>(*page);
            ASSERT_NE(general, nullptr);
            const QImage image = page->window()->grab().toImage();
            ASSERT_FALSE(general->shortcutKeys().isEmpty());
            KeyCaps* caps = partOf<KeyCaps>(*general->shortcutKeys().constFirst());
            ASSERT_NE(caps, nullptr);
            const QList<QRectF> capRects = caps->capRects();
            ASSERT_FALSE(capRects.isEmpty());
            // Each cap of the first row: they stand at fractional places, one after the other.
            for (qsizetype i = 0; i < capRects.size(); ++i) {
                const std::string what = "general page: key cap " + std::to_string(i + 1) + " outline";
                capOutline(what, image, capRects[i].toAlignedRect().translated(caps->mapTo(page->window(), QPoint(0, 0))),
                           int(std::ceil(KeyCaps::edge)));
                for (const qreal ratio : ratios)
                    capOutline(what + " at " + QString::number(ratio).toStdString() + "x", renderedAt(*caps, ratio),
                               inDevicePixels(capRects[i], ratio), int(std::ceil(KeyCaps::edge * ratio)));
            }
            // A switch that is on: its face beside the knob against the card around it.
            ASSERT_TRUE(general->bannerSwitch()->isChecked());
            const QRect toggle = placeIn(*general->bannerSwitch(), *page->window());
            const int middle = toggle.center().y();
            figures.append({"general page: a switch that is on",
                            LayoutChecks::contrast(image.pixelColor(toggle.left() + 4, middle), image.pixelColor(toggle.left() - 2, middle)),
                            3});
            figures.append({"general page: modifier picker's chosen row", chosenRowContrast(*general->modifierPicker()), 4.5});
            figures.append({"general page: spacing drop-down's chosen row", chosenRowContrast(*general->gapPicker()), 4.5});
            // A key another program holds: the orange note under its row's caps.
            ShortcutKeys* taken = general->shortcutKeys().constFirst();
            taken->refresh(ShortcutModifier::ctrlOpt, {3});
            QCoreApplication::processEvents();
            ASSERT_TRUE(taken->note()->isVisible());
            figures.append({"general page: a taken key's note",
                            textContrast(page->window()->grab().toImage(), placeIn(*taken->note(), *page->window())), 4.5});
        }
        {
            UpdateView view(Snapshots::sampleRelease(), application.updates(), UpdateView::Actions{});
            Shown shown(view, scheme);
            const QImage image = view.window()->grab().toImage();
            figures.append({"update window: Skip this version",
                            textContrast(image, placeIn(*view.skipButton(), *view.window())), 4.5});
        }
        {
            const QDateTime start = application.weeklyReport().lastWeek().start;
            WeeklyReportView view(Snapshots::sampleWeek(application.store().modes(), start), WeeklyReportView::Actions{});
            Shown shown(view, scheme);
            const QImage image = view.window()->grab().toImage();
            figures.append({"weekly report: Don't show weekly reports",
                            textContrast(image, placeIn(*view.switchOffButton(), *view.window())), 4.5});
        }
        {
            ReportView view(std::make_shared<ReportModel>(QString(), application.problems()), [] {});
            Shown shown(view, scheme);
            const QImage image = view.window()->grab().toImage();
            figures.append({"report: note outline",
                            outlineContrast(image, placeIn(*view.noteEditor()->parentWidget(), *view.window())), 3});
            QWidget* contact = view.contactField()->hasFrame() ? view.contactField() : view.contactField()->parentWidget();
            figures.append({"report: contact outline", outlineContrast(image, placeIn(*contact, *view.window())), 3});
            const QColor field = colours.color(QPalette::Base);
            const QColor noteExample = view.noteEditor()->palette().color(QPalette::PlaceholderText);
            const QColor contactExample = view.contactField()->palette().color(QPalette::PlaceholderText);
            figures.append({"report: note's example", LayoutChecks::contrast(over(noteExample, field), field), 4.5});
            figures.append({"report: contact's example", LayoutChecks::contrast(over(contactExample, field), field), 4.5});
            EXPECT_EQ(noteExample.rgba(), contactExample.rgba()) << "the two examples differ";
            figures.append({"report: example against typed text",
                            LayoutChecks::contrast(over(noteExample, field), view.noteEditor()->palette().color(QPalette::Text)),
                            1.5});
        }
        {
            const std::unique_ptr<TemplateGalleryView> view = gallery(application);
            Shown shown(*view, scheme);
            const QList<RecipeCard*> cards = view->cards();
            const auto missing = std::find_if(cards.cbegin(), cards.cend(),
                                              [](const RecipeCard* card) { return card->missingLabel() != nullptr; });
            ASSERT_NE(missing, cards.cend()) << "no ready-made mode lacks an application here";
            // The card as its row draws it, also where the window's edge would cut it.
            const RecipeCard& card = **missing;
            const QImage image = card.parentWidget()->grab(QRect(card.pos(), card.size())).toImage();
            figures.append({"gallery: an unavailable mode's note",
                            textContrast(image, placeIn(*card.missingLabel(), card)), 4.5});
        }
        for (const QPalette::ColorRole ground : {QPalette::Window, QPalette::Base}) {
            const QColor background = colours.color(ground);
            const std::string on = ground == QPalette::Window ? " on the window" : " on a field or card";
            figures.append({"secondary label" + on,
                            LayoutChecks::contrast(over(colours.color(QPalette::PlaceholderText), background), background),
                            4.5});
            figures.append({"secondary text drawn" + on,
                            LayoutChecks::contrast(over(Brand::secondary(colours), background), background), 4.5});
        }

        const std::string look = scheme == Appearance::Scheme::dark ? "dark" : "light";
        for (const Figure& figure : figures) {
            std::cout << look << " | " << figure.what << " | " << QString::number(figure.ratio, 'f', 2).toStdString()
                      << ":1 (least " << figure.least << ")\n";
            EXPECT_GE(figure.ratio, figure.least) << look << ": " << figure.what;
        }
    });
}

// `widget` drawn on its own, over its window colour.
QImage pictureOf(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(widget.palette().color(QPalette::Window));
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

// The ink of each sign of a hot key drawn across `area` of `image`, left to right, each cut
// to its ink's box as grey levels: 0 the ground (the commonest colour of the area), 255 its
// strongest ink.
QList<QImage> signInks(const QImage& image, const QRect& area)
{
    QHash<QRgb, int> counts;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb ground = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(ground))
            ground = it.key();
    int strongest = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        strongest = std::max(strongest, std::abs(qGray(it.key()) - qGray(ground)));
    const auto coverage = [&](int x, int y) {
        return std::min(1.0, std::abs(qGray(image.pixel(x, y)) - qGray(ground)) / double(strongest));
    };
    QList<QImage> inks;
    for (const auto& [left, right] : inkRuns(image, inside, ground, strongest / 4)) {
        int top = inside.bottom();
        int bottom = inside.top();
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = left; x <= right; ++x)
                if (coverage(x, y) > 0.25) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        QImage ink(right - left + 1, std::max(1, bottom - top + 1), QImage::Format_Grayscale8);
        for (int y = 0; y < ink.height(); ++y)
            for (int x = 0; x < ink.width(); ++x) {
                const int level = int(std::lround(255 * coverage(left + x, top + y)));
                ink.setPixelColor(x, y, QColor(level, level, level));
            }
        inks.append(ink);
    }
    return inks;
}

// How a sign's ink is shaped, whatever its size: its width over its height, the share of its
// box that its ink covers, and its ink scaled to a square of 16 × 16.
struct SignForm {
    double aspect = 0;
    double fill = 0;
    QImage square;
};

SignForm formOf(const QImage& ink)
{
    double mass = 0;
    for (int y = 0; y < ink.height(); ++y)
        for (int x = 0; x < ink.width(); ++x)
            mass += qGray(ink.pixel(x, y)) / 255.0;
    return {double(ink.width()) / ink.height(), mass / (ink.width() * ink.height()),
            ink.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)};
}

// How far two squares of ink lie apart: the mean difference of their grey levels, 0 to 1.
double squareDistance(const QImage& one, const QImage& other)
{
    double sum = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            sum += std::abs(qGray(one.pixel(x, y)) - qGray(other.pixel(x, y))) / 255.0;
    return sum / 256;
}

// "english-light" for "English, light": the language and look in a file name.
QString fileWord(const std::string& where)
{
    return QString::fromStdString(where).toLower().replace(QStringLiteral(", "), QStringLiteral("-"));
}

// `images` one under the other, on grey, enlarged `scale` times for people to look at.
QImage stacked(const QList<QImage>& images, int scale)
{
    int width = 1;
    int height = 1;
    for (const QImage& image : images) {
        width = std::max(width, image.width());
        height += image.height() + 4;
    }
    QImage sheet(width, height, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::gray);
    QPainter painter(&sheet);
    int y = 0;
    for (const QImage& image : images) {
        painter.drawImage(0, y, image);
        y += image.height() + 4;
    }
    painter.end();
    return sheet.scaled(sheet.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// A hot key as one place of the program draws it: a picture, the key's place in it and what it
// names.
struct DrawnKeys {
    std::string place;
    QImage image;
    QRect area;
    QString keys;
    QRect whole = {}; // where a key cap's whole row lies, for people to look at
};

// `place` of `widget`'s coordinates in those of `view`.
QRect mappedTo(const QRectF& place, const QWidget& widget, const QWidget& view)
{
    return place.toAlignedRect().translated(widget.mapTo(&view, QPoint(0, 0)));
}

// Where `label` draws its first hot key, in `view`'s coordinates; nothing where it draws none.
std::optional<QRect> keysOfLabel(const QWidget& view, const QLabel* label)
{
    if (!label || KeyHint::keysPlaces(*label).isEmpty())
        return std::nullopt;
    return mappedTo(KeyHint::keysPlaces(*label).constFirst(), *label, view);
}

// The hot keys drawn by the popover, the quick switcher, the report (its example and the
// details it sends), the General page (its key caps, the shortcut keys picker and the note that
// names a taken key) and the welcome guide, in the look and modifier set in force.
QList<DrawnKeys> hotKeysAsDrawn(SimulatedProgram& program, Appearance::Scheme scheme, ShortcutModifier modifier)
{
    Application& application = *program.application;
    const QString glyphs = modifier.glyphs();
    QList<DrawnKeys> drawn;
    {
        PopoverView view(application.store(), application.access(), PopoverView::Actions{},
                         PopoverView::sources(application.preferences(), application.platform().desktop(),
                                              application.hotKeys(), [](const QUuid&) { return 0.0; }),
                         [] {});
        Shown shown(view, scheme);
        const ModeButton& row = *view.modeButtons().constFirst();
        const QList<QLabel*> labels = row.findChildren<QLabel*>();
        const auto hint = std::find_if(labels.cbegin(), labels.cend(),
                                       [&row](const QLabel* label) { return label->text() == row.hintText(); });
        if (const std::optional<QRect> area = keysOfLabel(view, hint == labels.cend() ? nullptr : *hint))
            drawn.append({"popover", pictureOf(view), *area, row.hintText()});
    }
    {
        PaletteModel model(application.store());
        Desktop& desktop = application.platform().desktop();
        Preferences& preferences = application.preferences();
        PaletteList::Context context{[&desktop] { return desktop.screens(); },
                                     [&preferences] { return Layout::gap(preferences); },
                                     [&preferences] { return ShortcutModifier::current(preferences); }};
        PaletteView view(model, std::move(context), [](const Mode&) {});
        Shown shown(view, scheme);
        const PaletteRow& row = *view.list()->rows().constFirst();
        // Clear of the selected row's border above and below.
        drawn.append({"quick switcher", pictureOf(view), mappedTo(row.hintRect().adjusted(0, 4, 0, -4), row, view),
                      row.hint()});
    }
    {
        ReportView view(std::make_shared<ReportModel>(QString(), application.problems()), [] {});
        view.model().setShowDetails(true);
        Shown shown(view, scheme);
        const QImage image = pictureOf(view);
        if (const std::optional<QRect> area = keysOfLabel(view, view.notePlaceholder()))
            drawn.append({"report's example", image, *area, glyphs + QStringLiteral("→")});
        const QTextEdit& details = *view.detailsArea();
        const QString text = details.document()->toPlainText();
        const qsizetype at = text.indexOf(QChar::ObjectReplacementCharacter);
        if (at >= 0) {
            QTextCursor cursor(details.document());
            cursor.setPosition(int(at));
            const QRect before = details.cursorRect(cursor);
            cursor.setPosition(int(at) + 1);
            const QRect after = details.cursorRect(cursor);
            drawn.append({"report's Also sent box", image,
                          mappedTo(QRectF(QPointF(before.left(), before.top()), QPointF(after.left(), before.bottom())),
                                   *details.viewport(), view),
                          glyphs});
        }
    }
    {
        const std::unique_ptr<QWidget> page = settingsPage(application, SettingsTab::general);
        Shown shown(*page, scheme);
        GeneralTab* general = partOf<GeneralTab>(*page);
        if (!general)
            return drawn;
        // The mode keys' caps, and those of the snap keys ← and →.
        for (ShortcutKeys* keys : general->shortcutKeys()) {
            const QString shownKeys = keys->shownKeys().value(0);
            if (keys != general->shortcutKeys().constFirst() && !shownKeys.endsWith(QStringLiteral("←"))
                && !shownKeys.endsWith(QStringLiteral("→")))
                continue;
            KeyCaps* caps = partOf<KeyCaps>(*keys);
            const QImage image = pictureOf(*caps);
            const QList<QRectF> rects = caps->capRects();
            const QStringList signs = KeyCaps::caps(shownKeys);
            for (qsizetype i = 0; i < rects.size() && i < signs.size(); ++i)
                drawn.append({"key caps", image, rects[i].toAlignedRect().adjusted(3, 3, -3, -3), signs[i], image.rect()});
        }
        auto* picker = dynamic_cast<ModifierPicker*>(general->modifierPicker());
        if (picker)
            drawn.append({"shortcut keys picker", pictureOf(*picker), picker->signsPlace().toAlignedRect(), glyphs});
        // A snap key another program holds, named in the note under its caps.
        const SnapAction left(SnapAction::leftHalf);
        for (ShortcutKeys* keys : general->shortcutKeys()) {
            if (keys->shownKeys().value(0) != left.keys(modifier))
                continue;

            keys->refresh(modifier, {left.rawValue()});
            EXPECT_TRUE(LayoutChecks::settle(*page)) << "the screen's layout never came to rest";
            if (const std::optional<QRect> area = keysOfLabel(*keys, keys->note()))
                drawn.append({"note naming a taken key", pictureOf(*keys), *area, left.keys(modifier)});
        }
    }
    {
        OnboardingView view(application.access(), application.store(), OnboardingView::Actions{[] {}, [] {}, [] {}});
        Shown shown(view, scheme);
        if (const std::optional<QRect> area = keysOfLabel(view, view.step(3) ? view.step(3)->detailLabel() : nullptr))
            drawn.append({"welcome guide", pictureOf(view), *area, glyphs + QStringLiteral("1")});
    }
    return drawn;
}

// The ink of each modifier sign and arrow of `drawn`, by sign: the modifier signs are the first
// of a hot key, an arrow its last.
QList<std::pair<QString, QImage>> signsOf(const DrawnKeys& drawn)
{
    const QStringList signs = ShortcutModifier::signs(drawn.keys);
    const QList<QImage> inks = signInks(drawn.image, drawn.area);
    const QStringList arrows{QStringLiteral("←"), QStringLiteral("→"), QStringLiteral("↑"), QStringLiteral("↓")};
    QList<std::pair<QString, QImage>> found;
    for (qsizetype i = 0; i < signs.size() && i < inks.size(); ++i) {
        const bool modifierSign = ShortcutModifier::isModifierSign(signs[i]) && !signs[i].front().isLetter();
        if (modifierSign)
            found.append({signs[i], inks[i]});
    }
    if (!signs.isEmpty() && arrows.contains(signs.constLast()) && !inks.isEmpty())
        found.append({signs.constLast(), inks.constLast()});
    return found;
}

// The hot keys of each modifier set in `sets` cut out and enlarged four times, a column per set
// and a row per place (a row of key caps whole), for people to look at.
QImage sheetOf(const QList<QList<DrawnKeys>>& sets)
{
    constexpr int scale = 4;
    constexpr int nameWidth = 190;
    QList<QList<QImage>> columns;
    QStringList places;
    for (const QList<DrawnKeys>& drawn : sets) {
        QList<QImage> column;
        QStringList names;
        const DrawnKeys* last = nullptr;
        for (const DrawnKeys& keys : drawn) {
            // Each key cap holds a sign of its own: their row shows once.
            if (last && !keys.whole.isEmpty() && keys.whole == last->whole && keys.image.cacheKey() == last->image.cacheKey())
                continue;
            last = &keys;
            names.append(QString::fromStdString(keys.place));
            const QImage image = keys.image.copy(keys.whole.isEmpty() ? keys.area.adjusted(-2, -2, 2, 2) : keys.whole);
            column.append(image.scaled(image.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        }
        columns.append(column);
        if (names.size() > places.size())
            places = names;
    }
    QList<int> heights(places.size(), 0);
    for (const QList<QImage>& column : std::as_const(columns))
        for (qsizetype row = 0; row < column.size() && row < heights.size(); ++row)
            heights[row] = std::max(heights[row], column[row].height() + 8);
    int height = 0;
    for (const int rowHeight : std::as_const(heights))
        height += rowHeight;
    QList<int> lefts{nameWidth};
    for (const QList<QImage>& column : std::as_const(columns)) {
        int widest = 0;
        for (const QImage& image : column)
            widest = std::max(widest, image.width());
        lefts.append(lefts.constLast() + widest + 16);
    }
    QImage sheet(lefts.constLast(), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::gray);
    QPainter painter(&sheet);
    painter.setPen(Qt::black);
    painter.setFont(Brand::body());
    int y = 0;
    for (qsizetype row = 0; row < places.size(); ++row) {
        painter.drawText(QRect(6, y, nameWidth - 12, heights[row]), Qt::AlignVCenter, places[row]);
        for (qsizetype set = 0; set < columns.size(); ++set)
            if (row < columns[set].size())
                painter.drawImage(QPoint(lefts[set], y + 4), columns[set][row]);
        y += heights[row];
    }
    return sheet;
}

// Every place that writes a hot key draws each of its signs (⌃ ⌥ ⇧ and the arrows) one way: as
// the key-sign drawing does, whatever font the place's text is in, in English and Indonesian,
// light and dark, under each modifier set. Each sign is compared as drawn with the drawing's own
// sign of the nearest size, both scaled to one size. The cut-out keys are saved as
// "key-signs-<language>-<look>.png".
TEST(ScreenLayout, EachKeySignIsDrawnOneWayWhereverAHotKeyIsWritten)
{
    SimulatedProgram program;
    ASSERT_TRUE(program.folder.isValid());
    Application& application = *program.application;
    application.store().setPersist(false);
    application.store().setModes(Snapshots::sampleModes(program.platform.desktop().screens()));

    // The drawing's own signs, alone on white in the program's text font at every size.
    QHash<QString, QList<QImage>> drawing;
    for (const QString& sign : {QStringLiteral("⌃"), QStringLiteral("⌥"), QStringLiteral("⇧"), QStringLiteral("←"),
                                QStringLiteral("→")}) {
        for (int size = 6; size <= 40; ++size) {
            QFont font = Brand::body();
            font.setPixelSize(size);
            QImage image(4 * size, 3 * size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setPen(Qt::black);
            KeyHint::drawKeys(painter, sign, font, QRectF(size, size, 2 * size, size), Qt::AlignLeft);
            painter.end();
            const QList<QImage> inks = signInks(image, image.rect());
            ASSERT_EQ(inks.size(), 1) << sign.toStdString() << " at " << size << " px";
            drawing[sign].append(inks.constFirst());
        }
    }
    // The drawing's sign nearest in size to `ink`.
    const auto nearest = [&drawing](const QString& sign, const QImage& ink) {
        const QList<QImage>& sizes = drawing[sign];
        const auto apart = [&ink](const QImage& own) {
            return std::abs(own.width() - ink.width()) + std::abs(own.height() - ink.height());
        };
        return *std::min_element(sizes.cbegin(), sizes.cend(),
                                 [&apart](const QImage& one, const QImage& other) { return apart(one) < apart(other); });
    };

    inEveryLanguageAndLook([&](const std::string& language, Appearance::Scheme scheme) {
        QList<QList<DrawnKeys>> everySet;
        for (const ShortcutModifier modifier :
             {ShortcutModifier::ctrlOpt, ShortcutModifier::ctrlOptCmd, ShortcutModifier::ctrlOptShift}) {
            application.settings().setModifier(modifier);
            const QList<DrawnKeys> drawn = hotKeysAsDrawn(program, scheme, modifier);
            QStringList places;
            for (const DrawnKeys& keys : drawn)
                if (!places.contains(QString::fromStdString(keys.place)))
                    places.append(QString::fromStdString(keys.place));
            EXPECT_EQ(places.size(), 8) << language << ": only " << places.join(", ").toStdString() << " were found";
            for (const DrawnKeys& keys : drawn) {
                const std::string where = language + ", " + modifier.glyphs().toStdString() + ", " + keys.place;
                for (const auto& [sign, ink] : signsOf(keys)) {
                    const QImage ownInk = nearest(sign, ink);
                    const SignForm form = formOf(ink);
                    const SignForm own = formOf(ownInk);
                    const double distance = squareDistance(form.square, own.square);
                    std::cout << where << " | " << sign.toStdString() << " " << ink.width() << "x" << ink.height()
                              << " (the drawing's " << ownInk.width() << "x" << ownInk.height() << ") fill " << form.fill
                              << " (" << own.fill << ") distance " << distance << '\n';
                    EXPECT_NEAR(form.aspect / own.aspect, 1, 0.15)
                        << where << ": " << sign.toStdString() << " is " << ink.width() << " × " << ink.height()
                        << " px, the drawing's nearest " << ownInk.width() << " × " << ownInk.height();
                    EXPECT_NEAR(form.fill / own.fill, 1, 0.15) << where << ": " << sign.toStdString() << " is drawn heavier or lighter";
                    EXPECT_LT(distance, 0.08) << where << ": " << sign.toStdString() << " has another shape";
                }
            }
            everySet.append(drawn);
        }
        sheetOf(everySet).save(QDir(artefactsDir()).filePath(QStringLiteral("key-signs-%1.png").arg(fileWord(language))));
    });
}

// The report's details, in English and Indonesian, light and dark, under each modifier set: the
// blank before the dot that follows the shortcut keys ("⌃⌥Super · snap on") reads as wide as the
// one after it, a word among the signs keeping no blank of its own at the key's end. The line
// is saved as "report-details-keys-<language>-<look>.png".
TEST(ScreenLayout, TheReportsDetailsLeaveOneBlankAfterTheShortcutKeys)
{
    SimulatedProgram program;
    ASSERT_TRUE(program.folder.isValid());
    Application& application = *program.application;
    application.store().setPersist(false);

    inEveryLanguageAndLook([&](const std::string& language, Appearance::Scheme scheme) {
        QList<QImage> lines;
        for (const ShortcutModifier modifier :
             {ShortcutModifier::ctrlOpt, ShortcutModifier::ctrlOptCmd, ShortcutModifier::ctrlOptShift}) {
            const std::string where = language + ", " + modifier.glyphs().toStdString();
            SCOPED_TRACE(where);
            application.settings().setModifier(modifier);
            ReportView view(std::make_shared<ReportModel>(QString(), application.problems()), [] {});
            view.model().setShowDetails(true);
            Shown shown(view, scheme);
            const QTextEdit& details = *view.detailsArea();
            const QString text = details.document()->toPlainText();
            // The keys, a blank, the dot, a blank and "snap".
            const qsizetype keys = text.indexOf(QChar::ObjectReplacementCharacter);
            ASSERT_GE(keys, 0);
            ASSERT_EQ(text.mid(keys + 1, 4), QStringLiteral(" · s"));
            const auto x = [&details](qsizetype at) {
                QTextCursor cursor(details.document());
                cursor.setPosition(int(at));
                return details.cursorRect(cursor);
            };
            const QRect line = x(keys).united(x(keys + 5));
            const QImage image = details.viewport()->grab().toImage();
            const QRgb ground = image.pixel(line.right() + 2, line.center().y());
            const QList<std::pair<int, int>> runs = inkRuns(image, line, ground);
            // The dot is the ink between the blanks around it.
            const auto dot = std::find_if(runs.cbegin(), runs.cend(), [&](const std::pair<int, int>& run) {
                return run.first >= x(keys + 2).left() && run.second < x(keys + 3).left();
            });
            ASSERT_NE(dot, runs.cend()) << "the dot was not found";
            ASSERT_NE(dot, runs.cbegin());
            ASSERT_NE(dot + 1, runs.cend());
            const int before = dot->first - (dot - 1)->second - 1;
            const int after = (dot + 1)->first - dot->second - 1;
            std::cout << where << " | " << before << " px before the dot, " << after << " px after it\n";
            EXPECT_LE(std::abs(before - after), 2) << before << " px before the dot, " << after << " px after it";
            // The whole line, for people to look at.
            const QTextBlock block = details.document()->findBlock(int(keys));
            lines.append(image.copy(x(block.position()).united(x(block.position() + block.length() - 1)).adjusted(-4, -2, 4, 2)));
        }
        stacked(lines, 4).save(QDir(artefactsDir()).filePath(QStringLiteral("report-details-keys-%1.png").arg(fileWord(language))));
    });
}

// A mode name whose plain cut to `room` of `metrics` would leave a blank before the ellipsis
// ("Menulis laporan …"): words of a few plans, in several orders, until one ends so.
std::optional<QString> nameCutAfterABlank(const QFontMetricsF& metrics, qreal room)
{
    const QStringList words = QStringLiteral("Menulis laporan mingguan untuk tim product design review with the "
                                             "new client and weekly planning rapat kuartal")
                                  .split(u' ');
    for (qsizetype step = 1; step < words.size(); ++step)
        for (qsizetype start = 0; start < words.size(); ++start) {
            QStringList chosen;
            for (qsizetype i = 0; i < words.size(); ++i)
                chosen.append(words[(start + i * step) % words.size()]);
            const QString name = chosen.join(u' ');
            if (metrics.elidedText(name, Qt::ElideRight, room).endsWith(QStringLiteral(" \u2026")))
                return name;
        }
    return std::nullopt;
}

// What a cut name shows wrong: a blank before its ellipsis, or other letters than the name's
// first ones; nothing when it shows whole or its first letters and the ellipsis.
std::optional<std::string> cutFault(const QString& name, const QString& shown)
{
    if (shown == name)
        return std::nullopt;
    if (!shown.endsWith(QChar(0x2026)))
        return "\"" + shown.toStdString() + "\" is cut without an ellipsis";
    const QString kept = shown.chopped(1);
    if (!kept.isEmpty() && kept.back().isSpace())
        return "\"" + shown.toStdString() + "\" leaves a blank before the ellipsis";
    if (!name.startsWith(kept))
        return "\"" + shown.toStdString() + "\" is not the start of \"" + name.toStdString() + "\"";
    return std::nullopt;
}

// A long mode name is cut one way where a row shows it on one line: in the popover's rows (the
// bold one of the mode applied last and a plain one) and in the quick switcher, in English and
// Indonesian, light and dark, no blank stands before the ellipsis even where the room ends just
// after a word ("Menulis laporan…", not "Menulis laporan …"), as in the Modes list
// ("Weekly planning wi…"). What each row shows is printed; the rows are saved as
// "cut-names-<language>-<look>.png".
TEST(ScreenLayout, CutNamesLeaveNoBlankBeforeTheEllipsis)
{
    SimulatedProgram program;
    ASSERT_TRUE(program.folder.isValid());
    Application& application = *program.application;
    application.store().setPersist(false);
    Mode sample = Snapshots::sampleModes(program.platform.desktop().screens()).constFirst();
    sample.symbol.reset();
    const auto showName = [&application, &sample](const QString& name, bool applied) {
        Mode mode = sample;
        mode.name = name;
        application.store().setModes({mode});
        application.store().setLastApplied(applied ? std::optional<QUuid>(mode.id) : std::nullopt);
    };
    const QString longName = QStringLiteral("Menulis laporan mingguan untuk tim product design review with the new client");

    inEveryLanguageAndLook([&](const std::string& language, Appearance::Scheme scheme) {
        QList<QImage> rows;
        for (const bool applied : {true, false}) {
            const std::string where = language + (applied ? ", the popover's bold row" : ", the popover's plain row");
            SCOPED_TRACE(where);
            // The room of the row's name, then a name whose plain cut there ends after a blank.
            const auto popover = [&application] {
                return std::make_unique<PopoverView>(
                    application.store(), application.access(), PopoverView::Actions{},
                    PopoverView::sources(application.preferences(), application.platform().desktop(),
                                         application.hotKeys(), [](const QUuid&) { return 0.0; }),
                    [] {});
            };
            const auto nameLine = [](const PopoverView& view) -> const OneLine* {
                if (view.modeButtons().isEmpty())
                    return nullptr;
                for (const QWidget* child : view.modeButtons().constFirst()->findChildren<QWidget*>())
                    if (const auto* line = dynamic_cast<const OneLine*>(child))
                        return line; // the name comes before the summary
                return nullptr;
            };
            showName(longName, applied);
            std::optional<QString> name;
            {
                const std::unique_ptr<PopoverView> view = popover();
                Shown shown(*view, scheme);
                const OneLine* line = nameLine(*view);
                ASSERT_NE(line, nullptr);
                EXPECT_EQ(line->lineFont().bold(), applied);
                name = nameCutAfterABlank(QFontMetricsF(line->lineFont()), line->width());
            }
            ASSERT_TRUE(name) << "no name is cut after a blank in this row";
            showName(*name, applied);
            const std::unique_ptr<PopoverView> view = popover();
            Shown shown(*view, scheme);
            const OneLine* line = nameLine(*view);
            ASSERT_NE(line, nullptr);
            std::cout << where << " | " << line->shownText().toStdString() << '\n';
            const std::optional<std::string> fault = cutFault(*name, line->shownText());
            EXPECT_FALSE(fault) << *fault;
            const ModeButton& row = *view->modeButtons().constFirst();
            rows.append(pictureOf(*view).copy(QRect(row.mapTo(view.get(), QPoint(0, 0)), row.size())));
        }
        {
            const std::string where = language + ", the quick switcher";
            SCOPED_TRACE(where);
            const auto palette = [&application](PaletteModel& model) {
                Desktop& desktop = application.platform().desktop();
                Preferences& preferences = application.preferences();
                PaletteList::Context context{[&desktop] { return desktop.screens(); },
                                             [&preferences] { return Layout::gap(preferences); },
                                             [&preferences] { return ShortcutModifier::current(preferences); }};
                return std::make_unique<PaletteView>(model, std::move(context), [](const Mode&) {});
            };
            showName(longName, false);
            std::optional<QString> name;
            {
                PaletteModel model(application.store());
                const std::unique_ptr<PaletteView> view = palette(model);
                Shown shown(*view, scheme);
                ASSERT_FALSE(view->list()->rows().isEmpty());
                const PaletteRow& row = *view->list()->rows().constFirst();
                name = nameCutAfterABlank(QFontMetricsF(Brand::body()), row.titleRect().width());
            }
            ASSERT_TRUE(name) << "no name is cut after a blank in this row";
            showName(*name, false);
            PaletteModel model(application.store());
            const std::unique_ptr<PaletteView> view = palette(model);
            Shown shown(*view, scheme);
            const PaletteRow& row = *view->list()->rows().constFirst();
            std::cout << where << " | " << row.shownName().toStdString() << '\n';
            const std::optional<std::string> fault = cutFault(*name, row.shownName());
            EXPECT_FALSE(fault) << *fault;
            rows.append(pictureOf(*view).copy(QRect(row.mapTo(view.get(), QPoint(0, 0)), row.size())));
        }
        stacked(rows, 2).save(QDir(artefactsDir()).filePath(QStringLiteral("cut-names-%1.png").arg(fileWord(language))));
    });
}

} // namespace
