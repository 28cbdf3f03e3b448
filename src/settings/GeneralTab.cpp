/*
 * Lays out a settings page of switches, pickers and shortcut rows, and keeps it in step with a
 * SettingsState. The constructor builds the sections in page order, each storing the controls that
 * later need updating, and then calls refresh(). A user's action goes straight to a setter of the
 * state; the state's changed signal brings control back to refresh(), which rewrites the controls
 * from the state and asks the sources again. Handlers listen to clicked and activated, which the
 * setters used in refresh() do not emit, so a redraw does not write settings back.
 */
#include "settings/GeneralTab.h"

#include "core/Localized.h"
#include "settings/FormGroup.h"
#include "settings/FormSwitch.h"
#include "settings/ModifierPicker.h"
#include "settings/SettingsState.h"
#include "settings/ShortcutKeys.h"
#include "shell/HotKeyId.h"
#include "ui/Brand.h"
#include "ui/Callout.h"
#include "ui/PageHeader.h"
#include "ui/RowLabel.h"
#include "ui/SnapGlyph.h"
#include "ui/SystemColors.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int formMargin = 20;
constexpr int sectionSpacing = 18;

// Keys are read as UTF-8 because some hold characters outside ASCII, such as the dash in "Apply
// mode 1–9".
QString text(const char* key)
{
    return localized(QString::fromUtf8(key));
}

RowLabel* rowLabel(const char* title, const char* symbol, const QColor& tint,
                   const std::optional<QString>& detail = std::nullopt)
{
    return new RowLabel(text(title), QString::fromLatin1(symbol), tint, detail);
}

// The snap action's picture in its little frame: 28 × 18 on a faint face with a border.
class SnapGlyphFrame : public QWidget {
public:
    explicit SnapGlyphFrame(SnapAction action)
    {
        setFixedSize(28, 18);
        // The glyph fills the frame without margins. A parent is painted before its children, so
        // the face and border drawn below lie under the glyph.
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new SnapGlyph(action, this));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF face(rect());
        Brand::fillRounded(painter, face, 3, Brand::primary(palette(), 0.06));
        Brand::strokeInside(painter, face, 3, Brand::primary(palette(), 0.4), 1);
    }
};

// The identifier of a mode's hot key doubles as its label: identifier 3 is shown as "3". The
// labels are right only while the identifiers from firstMode to lastMode equal the digits.
QList<ShortcutKeys::Key> digitKeys()
{
    QList<ShortcutKeys::Key> keys;
    for (int digit = raw(HotKeyId::firstMode); digit <= raw(HotKeyId::lastMode); ++digit)
        keys.append({digit, QString::number(digit)});
    return keys;
}

// A row whose callout is made anew for each message (a callout's text is fixed); the label
// shows the message for tests and assistive technology.
QLabel* replaceCallout(QWidget* row, const QString& message, const QString& symbol, const QColor& tint)
{
    // Deleting a layout item does not delete its widget, so both are disposed of here.
    // deleteLater() waits for the event loop, and hiding the old callout at once keeps it from
    // showing beside the new one. The label returned for the old callout dies with it, so the
    // caller must replace its stored pointer with the new result.
    QLayout* layout = row->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    auto* callout = new Callout(message, symbol, tint);
    layout->addWidget(callout);
    return callout->findChild<QLabel*>();
}

// An empty row with the same margins as FormGroup's own rows. It needs its layout from the start,
// since replaceCallout() fills the row through it.
QWidget* calloutRow()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(FormGroup::rowPadding, 8, FormGroup::rowPadding, 8);
    return row;
}

} // namespace

// The order matters as well as the values: the picker's items are added in this order and
// refresh() selects by position, so a gap of 8 selects index 2. A value that is not listed gives
// -1, which leaves the picker without a selection.
const QList<qint64>& GeneralTab::gapChoices()
{
    static const QList<qint64> choices{0, 4, 8, 12, 16};
    return choices;
}

GeneralTab::GeneralTab(SettingsState& state, Sources sources, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_sources(std::move(sources))
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // The header is added to the page and not to the form, so it stays in place while the sections
    // scroll below it.
    page->addWidget(header());

    auto* form = new QWidget;
    form->setAutoFillBackground(false);
    auto* sections = new QVBoxLayout(form);
    sections->setContentsMargins(formMargin, 14, formMargin, formMargin);
    sections->setSpacing(sectionSpacing);
    sections->addWidget(startSection());
    sections->addWidget(shortcutSection());
    sections->addWidget(layoutSection());
    sections->addWidget(snapSection());
    sections->addWidget(otherSection());
    // Takes up the spare height, so that the sections stay together at the top of a tall window.
    sections->addStretch(1);

    page->addWidget(FormGroup::scrolling(form), 1);

    connect(&m_state, &SettingsState::changed, this, &GeneralTab::refresh);
    // The sections must exist by now: refresh() uses the controls they created without checking
    // them for null.
    refresh();
}

QWidget* GeneralTab::header()
{
    return new PageHeader(text("General"), text("How Quorvant starts, its shortcuts and window spacing."),
                          QStringLiteral("gearshape.fill"), Brand::sky());
}

QWidget* GeneralTab::startSection()
{
    auto* group = new FormGroup;
    m_loginSwitch = new FormSwitch;
    group->addRow(FormGroup::labelledRow(rowLabel("Open Quorvant when you log in", "power", Brand::mint()),
                                         m_loginSwitch));
    // The switch always falls back to what the login item says, whatever was asked.
    connect(m_loginSwitch, &FormSwitch::clicked, this, [this](bool on) { m_state.setLaunchAtLogin(on); });

    // Added right after the login switch's row so that an error appears directly below it;
    // refresh() fills the row and shows it.
    m_loginRow = group->addRow(calloutRow());
    m_loginRow->hide();

    m_bannerSwitch = new FormSwitch;
    group->addRow(FormGroup::labelledRow(rowLabel("Show a notice when a mode is applied", "bell.fill", Brand::yellow()),
                                         m_bannerSwitch));
    connect(m_bannerSwitch, &FormSwitch::clicked, this, [this](bool on) { m_state.setShowHUD(on); });

    m_menuBarSwitch = new FormSwitch;
    group->addRow(FormGroup::labelledRow(
        rowLabel("Show the current mode in the panel's tray", "menubar.rectangle", Brand::lilac()), m_menuBarSwitch));
    connect(m_menuBarSwitch, &FormSwitch::clicked, this, [this](bool on) { m_state.setShowModeInMenuBar(on); });
    return FormGroup::section(group);
}

QWidget* GeneralTab::shortcutSection()
{
    auto* group = new FormGroup;
    m_modifierPicker = new ModifierPicker;
    // The picker sits in a scrolling page, and a wheel turn that changed its choice would assign
    // another modifier set at once.
    Widgets::ignoreWheelUnlessFocused(m_modifierPicker);
    group->addRow(FormGroup::labelledRow(
        rowLabel("Shortcut keys", "command", Brand::sky(), text("Used by every shortcut below.")), m_modifierPicker));
    // Choosing the set already in force registers the keys again, like any other choice.
    connect(m_modifierPicker, &QComboBox::activated, this, [this](int index) {
        // The index is taken as a position in all(), the same mapping that refresh() uses in the
        // other direction, so the picker's items must keep that order.
        const QList<ShortcutModifier> all = ShortcutModifier::all();
        if (index >= 0 && index < all.size())
            m_state.setModifier(all[index]);
    });

    m_conflictRow = group->addRow(calloutRow());
    m_conflictRow->hide();

    // Each row's keys are also appended to m_shortcutKeys, through which refresh() updates them.
    // The order of these calls, followed by the snap rows, is the order shortcutKeys() gives its
    // callers.
    const auto keysRow = [this, group](const char* title, const char* symbol, const QColor& tint,
                                       QList<ShortcutKeys::Key> keys, bool range) {
        auto* shown = new ShortcutKeys(std::move(keys), range);
        m_shortcutKeys.append(shown);
        group->addRow(FormGroup::labelledRow(rowLabel(title, symbol, tint), shown));
    };
    keysRow("Apply mode 1–9", "square.grid.3x3.fill", Brand::lilac(), digitKeys(), true);
    keysRow("Save current layout", "square.and.arrow.down.fill", Brand::mint(), {{raw(HotKeyId::save), QStringLiteral("S")}},
            false);
    keysRow("Find a mode", "magnifyingglass", Brand::yellow(), {{raw(HotKeyId::quickSwitcher), QStringLiteral("M")}},
            false);
    keysRow("Undo last switch", "arrow.uturn.backward", Brand::pink(), {{raw(HotKeyId::undo), QStringLiteral("Z")}},
            false);
    return FormGroup::section(group, text("Shortcuts"), QStringLiteral("keyboard"));
}

QWidget* GeneralTab::layoutSection()
{
    auto* group = new FormGroup;
    m_gapPicker = new QComboBox;
    Widgets::ignoreWheelUnlessFocused(m_gapPicker);
    for (const qint64 pixels : gapChoices()) {
        // A number shown through a format key is looked up without the glyph replacement.
        const QString label = pixels == 0
                                ? text("None")
                                : localizedWith(QStringLiteral("%lld px"), {pixels}, ShortcutModifier::ctrlOpt);
        // The pixel count travels as item data, so the handler below reads the number back without
        // parsing a translated label.
        m_gapPicker->addItem(label, QVariant::fromValue(pixels));
    }
    group->addRow(FormGroup::labelledRow(rowLabel("Space between windows", "rectangle.split.2x1.fill", Brand::sky()),
                                         m_gapPicker));
    connect(m_gapPicker, &QComboBox::activated, this,
            [this](int index) { m_state.setGap(m_gapPicker->itemData(index).toLongLong()); });
    return FormGroup::section(group, text("Layout"), QStringLiteral("rectangle.3.group"));
}

QWidget* GeneralTab::snapSection()
{
    auto* group = new FormGroup;
    m_snapSwitch = new FormSwitch;
    group->addRow(FormGroup::labelledRow(rowLabel("Enable snap shortcuts", "rectangle.lefthalf.inset.filled",
                                                  Brand::mint(),
                                                  text("Move the front window with one key combination.")),
                                         m_snapSwitch));
    connect(m_snapSwitch, &FormSwitch::clicked, this, [this](bool on) { m_state.setSnapEnabled(on); });

    // The keys go into m_shortcutKeys and the whole row into m_snapRows: refresh() updates the
    // keys even while their rows are hidden, so they are already right when the rows appear.
    for (const SnapAction action : SnapAction::all()) {
        auto* label = new QWidget;
        auto* left = new QHBoxLayout(label);
        left->setContentsMargins(0, 0, 0, 0);
        left->setSpacing(10);
        left->addWidget(new SnapGlyphFrame(action), 0, Qt::AlignVCenter);
        auto* title = new QLabel;
        // Set before the text, so that a title is shown literally and not examined for markup.
        title->setTextFormat(Qt::PlainText);
        title->setText(action.title());
        left->addWidget(title, 1, Qt::AlignVCenter);
        auto* shown = new ShortcutKeys({{action.rawValue(), action.key()}}, false);
        m_shortcutKeys.append(shown);
        m_snapRows.append(group->addRow(FormGroup::labelledRow(label, shown)));
    }
    return FormGroup::section(group, text("Snap the front window"), QStringLiteral("macwindow"));
}

QWidget* GeneralTab::otherSection()
{
    auto* group = new FormGroup;
    group->addRow(FormGroup::labelledRow(
        rowLabel("Language", "globe", Brand::sky()),
        Widgets::plainLabel(text("Follows your desktop's language (English or Indonesian)"), Brand::body(),
                            {.secondary = true})));

    m_welcomeButton = new QPushButton(text("Show welcome guide"));
    m_welcomeButton->setDefault(false);
    // In a dialog an auto-default button can be pressed by Return from another field; this one
    // should open the guide only when it is used itself.
    m_welcomeButton->setAutoDefault(false);
    group->addRow(FormGroup::labelledRow(rowLabel("Welcome guide", "sparkles", Brand::yellow()), m_welcomeButton));
    connect(m_welcomeButton, &QPushButton::clicked, this, [this] {
        // The source may be left empty; the button then does nothing.
        if (m_sources.showOnboarding)
            m_sources.showOnboarding();
    });
    return FormGroup::section(group);
}

// Safe to call repeatedly: controls are set in place, and a callout is rebuilt only when its
// message differs.
void GeneralTab::refresh()
{
    const QSignalBlocker loginBlocker(m_loginSwitch);
    m_loginSwitch->setChecked(m_state.launchAtLogin());
    if (const std::optional<QString>& error = m_state.loginError()) {
        // The null test comes first because no label exists before the first error. An unchanged
        // message keeps its callout, even if the row was hidden in between.
        if (!m_loginMessage || m_loginMessage->text() != *error)
            m_loginMessage = replaceCallout(m_loginRow, *error, QStringLiteral("exclamationmark.triangle.fill"),
                                            SystemColors::red());
        m_loginRow->show();
    } else {
        m_loginRow->hide();
    }
    m_bannerSwitch->setChecked(m_state.showHUD());
    m_menuBarSwitch->setChecked(m_state.showModeInMenuBar());

    const ShortcutModifier modifier = m_state.modifier();
    // indexOf() gives -1 for a set that is not in the list, which clears the picker's selection.
    m_modifierPicker->setCurrentIndex(int(ShortcutModifier::all().indexOf(modifier)));

    // The window manager cannot be quit: its advice points to the picker. A window tool can.
    QStringList advice;
    // A source that was not supplied counts as having nothing to say; the same holds for the two
    // sources asked below.
    if (const std::optional<QString> windowManager =
            m_sources.windowManagerAdvice ? m_sources.windowManagerAdvice(modifier) : std::nullopt)
        advice.append(*windowManager);
    // Several tools share one sentence: names A and B appear in it as "A, B".
    if (const QStringList tools = m_sources.conflictingApps ? m_sources.conflictingApps() : QStringList();
        !tools.isEmpty())
        advice.append(localized(
            QStringLiteral("%@ is running and may take the same shortcuts. Quit it, or pick other shortcut keys above."),
            tools.join(QStringLiteral(", "))));
    if (!advice.isEmpty()) {
        // Advice about the window manager comes first and the tools follow on a new line. The
        // joined text is compared as a whole, so a change in either part rebuilds the callout.
        const QString message = advice.join(QLatin1Char('\n'));
        if (!m_conflictMessage || m_conflictMessage->text() != message)
            m_conflictMessage = replaceCallout(m_conflictRow, message, QStringLiteral("exclamationmark.triangle.fill"),
                                               SystemColors::orange());
        m_conflictRow->show();
    } else {
        m_conflictRow->hide();
    }

    // Asked once per redraw, so that all the key rows are marked from the same answer.
    const QSet<int> refused = m_sources.refusedKeys ? m_sources.refusedKeys() : QSet<int>();
    for (ShortcutKeys* keys : std::as_const(m_shortcutKeys))
        keys->refresh(modifier, refused);

    // A gap stored outside the choices matches none of them.
    m_gapPicker->setCurrentIndex(int(gapChoices().indexOf(m_state.gap())));

    m_snapSwitch->setChecked(m_state.snapEnabled());
    // Hiding the rows is enough for the card as well, since FormGroup draws no hairline for a
    // hidden row.
    for (QWidget* row : std::as_const(m_snapRows))
        row->setVisible(m_state.snapEnabled());
    update();
}
