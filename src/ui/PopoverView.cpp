/*
 * Draws the popover's content as a widget tree that is thrown away and rebuilt as a whole:
 * refresh() drops the old tree, build() makes a new one from the store, the access watcher and the
 * sources, and fitHeight() then sizes the view to it. build() reads the modifier and the refused
 * keys first, because the texts, snap buttons and action rows made after that depend on them. The
 * members that point into the tree are cleared before each build and filled during it, so they
 * describe the current drawing alone. Clicks leave through the injected commands, mostly wrapped
 * by closing().
 */
#include "ui/PopoverView.h"

#include "core/Localized.h"
#include "modes/Layout.h"
#include "modes/ModeStore.h"
#include "platform/Desktop.h"
#include "shell/AccessWatcher.h"
#include "shell/HotKeyId.h"
#include "shell/HotKeys.h"
#include "shell/Shortcuts.h"
#include "ui/Appearance.h"
#include "ui/Brand.h"
#include "ui/HoverRow.h"
#include "ui/LazyRows.h"
#include "ui/MenuLine.h"
#include "ui/ModeButton.h"
#include "ui/NBCard.h"
#include "ui/ScreenSpace.h"
#include "ui/SnapButton.h"
#include "ui/SymbolImage.h"
#include "ui/Widgets.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The save row: a hover row with a dashed outline over it, drawn whether or not the pointer
// is on it.
class OutlinedRow final : public HoverRow {
public:
    using HoverRow::HoverRow;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The base class has to finish first: its painter must be gone before a second one opens
        // on the same widget, and the dashes belong on top.
        HoverRow::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        constexpr qreal lineWidth = 1.5;
        constexpr qreal radius = 6;
        // Flat caps keep the dashes at their set length. Square or round caps would add half a
        // line width at both ends, turning 4 on and 3 off into 5.5 on and 1.5 off.
        QPen pen(Brand::withOpacity(Brand::secondary(palette()), 0.6), lineWidth, Qt::CustomDashLine, Qt::FlatCap,
                 Qt::MiterJoin);
        // Dash lengths are counted in line widths: 4 on, 3 off.
        pen.setDashPattern({4 / lineWidth, 3 / lineWidth});
        pen.setDashOffset(0);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A stroke is centred on its path, so the path moves in by 0.75 to keep the full 1.5
        // inside the widget. The radius shrinks to 5.25 with it, which leaves the outer edge of
        // the stroke at 6.
        const qreal half = lineWidth / 2;
        painter.drawPath(Brand::roundedRect(QRectF(rect()).adjusted(half, half, -half, -half), radius - half));
    }
};

// Replaces only the WindowText role, which QLabel draws with. A colour set on the widget itself
// outranks an inherited one, so the ink stays when warningCard() later gives the surrounding card
// a palette.
void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette colours = widget->palette();
    colours.setColor(QPalette::WindowText, colour);
    widget->setPalette(colours);
}

// The title line of a warning: the warning symbol and a bold title, in the ink for yellow.
QWidget* warningTitle(const QString& title)
{
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addWidget(new SymbolImage(QStringLiteral("exclamationmark.triangle.fill"), 12, Brand::yellowInk()), 0,
                   Qt::AlignVCenter);
    QLabel* label = Widgets::plainLabel(title, Brand::font(11, QFont::Bold));
    setTextColour(label, Brand::yellowInk());
    row->addWidget(label, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return line;
}

// The text wraps, so its height depends on the width it gets; fitHeight() has to ask for the
// height at a given width because of labels like this.
QLabel* warningText(const QString& text, qreal pixelSize, qreal opacity)
{
    QLabel* label = Widgets::plainLabel(text, Brand::font(pixelSize), {.wraps = true});
    setTextColour(label, Brand::withOpacity(Brand::yellowInk(), opacity));
    return label;
}

// A button of the small control size.
QPushButton* smallButton(const QString& title, std::function<void()> action)
{
    auto* button = new QPushButton(title);
    button->setFont(Brand::font(11));
    button->setAutoDefault(false);
    // Neither a click nor Tab moves the keyboard focus to the button.
    button->setFocusPolicy(Qt::NoFocus);
    // The button is also the context object, so the connection and the stored command end with it.
    // An empty command is allowed and makes the click do nothing.
    QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] {
        if (action)
            action();
    });
    return button;
}

// Installs the layout on `owner`, which then owns it. Margin and spacing are always set, since the
// style's defaults would otherwise show up in sections that need to sit flush.
QVBoxLayout* column(QWidget* owner, int margin, int spacing)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    return layout;
}

// Calling an empty std::function throws, so commands that were not supplied are skipped here.
void run(const std::function<void()>& command)
{
    if (command)
        command();
}

} // namespace

// Draws once before returning, so the sources must already be callable and the store and watcher
// readable. After that each of the four signals causes a full redraw of its own; two in a row draw
// twice.
PopoverView::PopoverView(ModeStore& store, AccessWatcher& access, Actions actions, Sources sources,
                         std::function<void()> close, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_access(access)
    , m_actions(std::move(actions))
    , m_sources(std::move(sources))
    , m_close(std::move(close))
    , m_root(new QVBoxLayout(this))
{
    setFixedWidth(fixedWidth);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    connect(&m_store, &ModeStore::modesChanged, this, &PopoverView::refresh);
    connect(&m_store, &ModeStore::lastAppliedChanged, this, &PopoverView::refresh);
    connect(&m_store, &ModeStore::layoutBeforeSwitchChanged, this, &PopoverView::refresh);
    connect(&m_access, &AccessWatcher::trustedChanged, this, &PopoverView::refresh);
    refresh();
}

// Reads nothing yet: the lambdas hold references and ask again on each call. The values are
// matched to the fields of Sources by position, so their order here must follow the declaration
// there.
PopoverView::Sources PopoverView::sources(Preferences& preferences, Desktop& desktop, const HotKeys& hotKeys,
                                          std::function<double(const QUuid&)> todaySeconds)
{
    return Sources{
        [&preferences] { return ShortcutModifier::current(preferences); },
        [&desktop, &hotKeys] { return Shortcuts::conflictingApps(desktop, hotKeys); },
        std::move(todaySeconds),
        [&desktop] { return desktop.screens(); },
        [&preferences] { return Layout::gap(preferences); },
        [&hotKeys] { return hotKeys.failedIds(); },
    };
}

// Relies on m_modifier, so build() has to set it before the first text is made; a text made
// earlier would name the keys of the previous drawing.
QString PopoverView::text(const QString& key, const QList<TextValue>& values) const
{
    return localizedWith(key, values, m_modifier);
}

// Holds copies of both functions and not `this`, so it reads no member of the view once the
// popover has been told to close.
std::function<void()> PopoverView::closing(std::function<void()> command) const
{
    return [close = m_close, command = std::move(command)] {
        run(close);
        run(command);
    };
}

void PopoverView::refresh()
{
    // A call that arrives while a drawing is being built, such as from a signal set off by a
    // source, is dropped and not queued. Letting it in would replace m_content and the part
    // pointers while the outer call is still filling them.
    if (m_building)
        return;
    m_building = true;
    // The list stays where the user scrolled it.
    const int scrolled = m_modeList ? m_modeList->verticalScrollBar()->value() : 0;
    // These point into the old tree, which is about to go. Cleared before build(), they stay null
    // or empty for whatever the new drawing leaves out, such as the banner or the list.
    m_banner = Banner::none;
    m_bannerCard = nullptr;
    m_modeList = nullptr;
    m_emptyState = nullptr;
    m_snapButtons.clear();
    m_rows.clear();

    // The old drawing may be the sender of the click that led here: it goes later, not now.
    if (m_content) {
        // Deletion waits for the event loop, so until then the old content must neither count
        // towards the height fitHeight() measures nor be seen beside the new one.
        m_root->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = build();
    // The list is missing if the last mode has just gone. The scroll bar limits the value to its
    // range, so a position beyond the end of a shorter list becomes its end.
    if (m_modeList)
        m_modeList->verticalScrollBar()->setValue(scrolled);
    m_root->addWidget(m_content);
    // A layout leaves a child out until it is shown, and one added to a popover on screen
    // would only be shown later.
    m_content->show();
    m_building = false;
    fitHeight();
}

// Drops the cached size hints and lays out at once, so that the height comes from the content just
// added and not from the one before. Wrapped labels need more lines the narrower they are, hence
// the height for 320 pixels when the layout offers one. Fixing the height also lets the view
// shrink, for instance when the undo row goes.
void PopoverView::fitHeight()
{
    m_root->invalidate();
    m_root->activate();
    const int height = m_root->hasHeightForWidth() ? m_root->totalHeightForWidth(fixedWidth)
                                                   : m_root->totalSizeHint().height();
    setFixedHeight(height);
}

// While there are modes m_emptyState is null, so a palette change costs no redraw.
void PopoverView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The empty-state card's colour follows the appearance; nothing else needs drawing anew.
    if (event->type() == QEvent::PaletteChange && m_emptyState)
        refresh();
}

QWidget* PopoverView::build()
{
    const ShortcutModifier modifier = m_sources.modifier ? m_sources.modifier() : ShortcutModifier();
    m_modifier = modifier;
    m_refused = KeyHint::refused(m_sources.refusedKeys);
    // Put in front of the letters of the hints below: if the glyphs are ⌃⌥, the save row shows
    // ⌃⌥S.
    const QString glyphs = modifier.glyphs();

    auto* content = new QWidget(this);
    QVBoxLayout* stack = column(content, padding, spacing);

    stack->addWidget(header());

    // Missing access comes before a conflict, and the clashing programs are not even looked up
    // then. With several of them only the first is named.
    if (!m_access.trusted()) {
        m_banner = Banner::access;
        m_bannerCard = accessBanner();
    } else if (const QStringList tools = m_sources.conflictingApps ? m_sources.conflictingApps() : QStringList();
               !tools.isEmpty()) {
        m_banner = Banner::conflict;
        m_bannerCard = conflictBanner(tools.first());
    }
    if (m_bannerCard)
        stack->addWidget(m_bannerCard);

    stack->addWidget(modesSection(modifier));
    stack->addWidget(snapSection(modifier));

    // The identifier passed last is looked up among the refused keys, so it must belong to the
    // same hot key as the letter in the hint.
    stack->addWidget(actionRow(Row::save, QStringLiteral("plus.rectangle.on.rectangle"),
                               text(QStringLiteral("Save current layout…")), glyphs + QLatin1Char('S'),
                               closing(m_actions.save), true, raw(HotKeyId::save)));
    stack->addWidget(actionRow(Row::templates, QStringLiteral("sparkles"), text(QStringLiteral("Ready-made modes…")),
                               std::nullopt, closing(m_actions.templates)));
    // Without a layout to go back to the row is never made, and row(Row::undo) returns null. A
    // change of that slot redraws the view, which adds or drops the row.
    if (m_store.layoutBeforeSwitch())
        stack->addWidget(actionRow(Row::undo, QStringLiteral("arrow.uturn.backward"),
                                   text(QStringLiteral("Undo last switch")), glyphs + QLatin1Char('Z'),
                                   closing(m_actions.undo), false, raw(HotKeyId::undo)));

    stack->addWidget(Widgets::divider());

    // A column of its own without spacing, so that these three rows touch while the sections above
    // stay 10 apart.
    auto* bottom = new QWidget;
    QVBoxLayout* group = column(bottom, 0, 0);
    group->addWidget(actionRow(Row::findMode, QStringLiteral("magnifyingglass"), text(QStringLiteral("Find a mode…")),
                               glyphs + QLatin1Char('M'), closing(m_actions.findMode), false,
                               raw(HotKeyId::quickSwitcher)));
    // Copied so that the lambda holds the command itself. The check inside is needed because
    // closing() is handed the lambda, which is never empty, so run() cannot tell that the command
    // behind it is missing.
    const auto settings = m_actions.settings;
    group->addWidget(actionRow(Row::settings, QStringLiteral("gearshape"), text(QStringLiteral("Settings…")),
                               std::nullopt, closing([settings] {
                                   if (settings)
                                       settings(SettingsTab::modes);
                               })));
    // Quitting ends the program at once; there is nothing to close first.
    group->addWidget(actionRow(Row::quit, QStringLiteral("power"), text(QStringLiteral("Quit Quorvant")),
                               std::nullopt, m_actions.quit));
    stack->addWidget(bottom);
    return content;
}

QWidget* PopoverView::header()
{
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    // The wordmark is the program's name as drawn, never translated.
    QFont wordmark = Brand::font(14, QFont::ExtraBold, Brand::Design::monospaced);
    wordmark.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    row->addWidget(Widgets::plainLabel(QStringLiteral("QUORVANT"), wordmark));
    row->addStretch(1);
    return line;
}

QWidget* PopoverView::warningCard(QWidget* body)
{
    // The numbers are the corner radius 8, the shadow 3 and the border width 2.
    QWidget* card = NBCard{Brand::yellow(), 8, 3, 2}.wrap(body);
    // Drawn light whatever the appearance: yellow with dark ink reads the same in both. Only
    // the palette, so the shadow's room around the card stays transparent.
    card->setPalette(Appearance::palette(Appearance::Scheme::light));
    return card;
}

// The buttons do not change the card themselves. It goes when the watcher announces the access and
// the redraw finds trusted() true.
QWidget* PopoverView::accessBanner()
{
    auto* body = new QWidget;
    QVBoxLayout* stack = column(body, 10, 6);
    stack->addWidget(warningTitle(text(QStringLiteral("Window control access needed"))));
    stack->addWidget(
        warningText(text(QStringLiteral("Quorvant can't move windows until your desktop allows it.")), 10,
                    0.85));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    // Neither button closes the popover: the user comes back to it.
    buttons->addWidget(smallButton(text(QStringLiteral("Allow access")), m_actions.allowAccess));
    buttons->addWidget(smallButton(text(QStringLiteral("Restart Quorvant")), m_actions.restart));
    buttons->addStretch(1);
    stack->addLayout(buttons);
    stack->addWidget(warningText(
        text(QStringLiteral(
            "Already switched on? Restart your window manager, or log out and back in, then restart Quorvant.")),
        9, 0.8));
    return warningCard(body);
}

// `name` takes the place of %@ in the translated sentence, so a translation has to keep that mark.
QWidget* PopoverView::conflictBanner(const QString& name)
{
    auto* body = new QWidget;
    QVBoxLayout* stack = column(body, 10, 6);
    stack->addWidget(warningTitle(text(QStringLiteral("Shortcut conflict"))));
    stack->addWidget(
        warningText(text(QStringLiteral("%@ is running and may take the same shortcuts."), {name}), 10, 0.85));
    auto* buttons = new QHBoxLayout;
    const auto settings = m_actions.settings;
    buttons->addWidget(smallButton(text(QStringLiteral("Change shortcut keys")), closing([settings] {
                                       if (settings)
                                           settings(SettingsTab::general);
                                   })));
    buttons->addStretch(1);
    stack->addLayout(buttons);
    return warningCard(body);
}

QWidget* PopoverView::emptyStateCard()
{
    auto* body = new QWidget;
    QVBoxLayout* stack = column(body, 10, 4);
    stack->addWidget(Widgets::plainLabel(text(QStringLiteral("Save your first mode")), Brand::font(11, QFont::Bold)));
    stack->addWidget(
        Widgets::plainLabel(text(QStringLiteral("Arrange your windows the way you like, then save them as a mode.")),
                            Brand::caption(), {.secondary = true, .wraps = true}));
    // The lavender is worked out from the palette of this moment and then stays as it is, which is
    // why changeEvent() redraws while this card is shown.
    return NBCard{Brand::opaqueLavender(palette()), 8, 3, 2}.wrap(body);
}

// Sets either m_emptyState or m_modeList, never both. The screens, the gap and the active mode are
// read once here, so all rows of a drawing show their miniatures on the same terms, whenever they
// are built.
QWidget* PopoverView::modesSection(ShortcutModifier modifier)
{
    auto* section = new QWidget;
    QVBoxLayout* stack = column(section, 0, 6);
    stack->addWidget(Brand::label(QStringLiteral("Modes")));

    // A copy (a shared one): rows built later show this drawing's list.
    const QList<Mode> modes = m_store.modes();
    if (modes.isEmpty()) {
        m_emptyState = emptyStateCard();
        stack->addWidget(m_emptyState);
        return section;
    }

    const ScreenList screens = m_sources.screens ? m_sources.screens() : ScreenList{};
    const double gap = m_sources.gap ? m_sources.gap() : Layout::defaultGap;
    const QRectF area = ScreenSpace::bounds(screens);
    const std::optional<QUuid> active = m_store.lastApplied();

    // Rows are built as they come into view, from the list and the readings of this drawing.
    const auto apply = m_actions.apply;
    const auto todaySeconds = m_sources.todaySeconds;
    const auto close = m_close;
    const QSet<int> refused = m_refused;
    // Everything is captured by value, because rows are still built during scrolling, long after
    // this method has returned.
    m_modeList = new LazyRows(int(modes.size()), 4, [modes, todaySeconds, active, close, apply, screens, gap, area, modifier, refused](int index) -> QWidget* {
        const Mode& mode = modes.at(index);
        // Asked for when the row is built, so modes that never come into view cost no reading.
        const double today = todaySeconds ? todaySeconds(mode.id) : 0;
        // No row is marked active when no mode was applied last. Mode hot keys are numbered from 1
        // and rows from 0: if key 2 is refused, the row at index 1, the second mode, shows it.
        return new ModeButton(
            mode, index, active && *active == mode.id,
            [close, apply, mode] {
                // The same order as in closing(). If applying the mode leads to a redraw, the
                // clicked row survives this call, since refresh() only schedules its deletion.
                run(close);
                if (apply)
                    apply(mode);
            },
            ModeButton::Readings{Layout::previewWindows(mode, screens, gap), area, modifier, today,
                                 !refused.contains(index + 1)});
    });
    // As tall as the rows up to the limit; beyond it the list scrolls.
    m_modeList->fitHeight(maximumListHeight);
    stack->addWidget(m_modeList);
    return section;
}

QWidget* PopoverView::snapSection(ShortcutModifier modifier)
{
    auto* section = new QWidget;
    QVBoxLayout* stack = column(section, 0, 6);
    stack->addWidget(Brand::label(QStringLiteral("Snap the front window")));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(5);
    const auto snap = m_actions.snap;
    for (const SnapAction action : SnapAction::all()) {
        // The action's raw value is also its hot-key identifier, which is what m_refused holds.
        auto* button = new SnapButton(action, closing([snap, action] {
                                          if (snap)
                                              snap(action);
                                      }),
                                      modifier, !m_refused.contains(action.rawValue()));
        // Equal stretch shares the width evenly: 320 less two paddings of 12 is 296, less six gaps
        // of 5 is 266, so seven buttons get 38 each.
        buttons->addWidget(button, 1);
        m_snapButtons.append(button);
    }
    stack->addLayout(buttons);
    return section;
}

// The returned row has no parent yet; the caller must add it to a layout, which also gives it an
// owner. Whether the key works is settled now, so a key refused later shows only after the next
// refresh().
HoverRow* PopoverView::actionRow(Row which, const QString& icon, const QString& title,
                                 const std::optional<QString>& shortcut, std::function<void()> command, bool outlined,
                                 int hotKey)
{
    const bool works = !m_refused.contains(hotKey);
    // The flag that HoverRow passes is ignored: the line has the same content in either state.
    HoverRow::Content content = [icon, title, shortcut, works](bool) {
        return new MenuLine(icon, title, shortcut, works);
    };
    // Quit arrives here without closing() around it and may be empty; run() makes that a click
    // without effect.
    std::function<void()> action = [command = std::move(command)] { run(command); };
    HoverRow* result = outlined ? new OutlinedRow(std::move(action), std::move(content))
                                : new HoverRow(std::move(action), std::move(content));
    result->setCursor(Qt::PointingHandCursor);
    // The title is drawn by a child, so the row needs a name of its own for screen readers.
    result->setAccessibleName(title);
    m_rows.append({which, result});
    return result;
}

// The pointer is good only until the next refresh(), which replaces all rows.
HoverRow* PopoverView::row(Row which) const
{
    for (const auto& [kind, widget] : m_rows) {
        if (kind == which)
            return widget;
    }
    return nullptr;
}

// Finds the line only as a direct child of the row; wrapping it in another widget would make this
// return null.
MenuLine* PopoverView::menuLine(Row which) const
{
    HoverRow* widget = row(which);
    return widget ? widget->findChild<MenuLine*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// The search goes through all levels, as the buttons sit in the body inside the card.
QList<QPushButton*> PopoverView::bannerButtons() const
{
    return m_bannerCard ? m_bannerCard->findChildren<QPushButton*>() : QList<QPushButton*>{};
}

QList<ModeButton*> PopoverView::modeButtons() const
{
    QList<ModeButton*> buttons;
    if (!m_modeList)
        return buttons;
    // The cast is unchecked and holds because the row builder in modesSection() makes nothing but
    // ModeButton. Another kind of row there needs a change here.
    for (QWidget* row : m_modeList->builtRows())
        buttons.append(static_cast<ModeButton*>(row));
    return buttons;
}
