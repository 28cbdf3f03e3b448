/*
 * Builds the whole form once, in the constructor, and afterwards only refills it. Each section
 * goes into m_sections, and those that follow the mode also leave a function in m_refreshers. A
 * user's edit runs from a section through change() and m_edit into the store; refresh() goes the
 * other way and hands the stored mode to the collected functions. This class does not listen to
 * the store itself, so after a change made elsewhere its owner has to call refresh(). Switching to
 * another mode replaces m_edit while the widgets stay.
 */
#include "settings/ModeDetail.h"

#include "core/Localized.h"
#include "modes/ModeStore.h"
#include "settings/FormGroup.h"
#include "settings/ModeBasicsSection.h"
#include "settings/ModeWindowsSection.h"
#include "settings/SettingsState.h"
#include "ui/Alert.h"
#include "ui/Brand.h"
#include "ui/SymbolIcons.h"
#include "ui/WrappingRow.h"

#include <QEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int formMargin = 16;
constexpr int sectionSpacing = 18;
// Used both to draw the pictures and as the buttons' icon size, so the icons appear unscaled.
constexpr int iconSize = 14;

} // namespace

ModeDetail::ModeDetail(ModeStore& store, SettingsState& state, ModeHeaderCard::Readings readings, Hooks hooks,
                       QUuid id, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_state(state)
    , m_hooks(std::move(hooks))
    , m_edit(store, id)
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(formMargin, 14, formMargin, formMargin);
    column->setSpacing(sectionSpacing);

    // Apply looks the mode up at the moment of the press, so it follows setModeId() and does
    // nothing once the mode has left the list.
    m_header = new ModeHeaderCard(std::move(readings), [this] {
        if (const std::optional<Mode> mode = m_edit.mode(); mode && m_hooks.apply)
            m_hooks.apply(*mode);
    });
    // The appends must keep the order of the Section enum, because section() takes the enum's
    // value minus one as the index: displaySetups is 4, so its widget has to be the fourth, at
    // index 3.
    m_sections.append(m_header);
    m_refreshers.append([this](const Mode& mode) { m_header->refresh(mode); });

    m_basics = new ModeBasicsSection(change());
    m_sections.append(titledSection(m_basics, localized(QStringLiteral("Basics")), QStringLiteral("slider.horizontal.3")));
    m_refreshers.append([this](const Mode& mode) { m_basics->refresh(mode); });

    // The sections with classes of their own.
    const SectionBuilders& built = m_hooks.sections;
    m_sections.append(
        builtSection(built.autoSwitch, localized(QStringLiteral("Automatic switching")), QStringLiteral("bolt.fill")));
    m_sections.append(builtSection(built.displaySetups, localized(QStringLiteral("An arrangement per display setup")),
                                   QStringLiteral("display.2")));
    m_sections.append(builtSection(built.focus, localized(QStringLiteral("Focus")), QStringLiteral("moon.fill")));
    m_sections.append(
        builtSection(built.alsoOpen, localized(QStringLiteral("Also open with this mode")), QStringLiteral("link")));

    m_windows = new ModeWindowsSection(change());
    m_sections.append(
        titledSection(m_windows, localized(QStringLiteral("Windows")), QStringLiteral("macwindow.on.rectangle")));
    m_refreshers.append([this](const Mode& mode) { m_windows->refresh(mode); });

    m_sections.append(actionsRow());

    for (QWidget* section : std::as_const(m_sections))
        column->addWidget(section);
    column->addStretch(1);
    page->addWidget(FormGroup::scrolling(form));

    // Both calls need the finished form: updateIcons() uses the two buttons made by actionsRow(),
    // and refresh() takes the displaySetups section out of m_sections.
    updateIcons();
    refresh();
}

// The returned function captures the editor itself, so a section that keeps it must not call it
// after the editor is gone.
SectionChange ModeDetail::change()
{
    // Through the editor's current mode, which setModeId() may change.
    return [this](const std::function<void(Mode&)>& edit) { m_edit.change(edit); };
}

QWidget* ModeDetail::titledSection(QWidget* body, const QString& title, const QString& symbol)
{
    return FormGroup::section(body, title, symbol);
}

QWidget* ModeDetail::builtSection(const SectionBuilder& builder, const QString& title, const QString& symbol)
{
    // A missing builder still yields a widget, since leaving the section out would shift the index
    // of the ones after it.
    if (!builder)
        return titledSection(new QWidget, title, symbol);
    SectionBody body = builder(change());
    // A body may come without a refresh function. Calling an empty std::function throws, so only a
    // filled one joins the list that refresh() runs through.
    if (body.refresh)
        m_refreshers.append(std::move(body.refresh));
    return titledSection(body.widget ? body.widget : new QWidget, title, symbol);
}

QWidget* ModeDetail::actionsRow()
{
    auto* row = new QWidget;
    // Where the window's fonts leave no room for Delete beside "Update with current layout",
    // Delete goes under it.
    auto* line = new WrappingRow(row);
    m_update = new QPushButton(localized(QStringLiteral("Update with current layout")));
    // In a dialog, an auto-default button can be pressed by Return, which could happen while the
    // user is typing in a field.
    m_update->setAutoDefault(false);
    line->addAtStart(m_update);
    m_delete = new QPushButton(localized(QStringLiteral("Delete")));
    m_delete->setAutoDefault(false);
    line->addAtEnd(m_delete);
    for (QPushButton* button : {m_update, m_delete})
        button->setIconSize(QSize(iconSize, iconSize));

    connect(m_update, &QPushButton::clicked, this, &ModeDetail::updateLayout);
    connect(m_delete, &QPushButton::clicked, this, &ModeDetail::confirmDelete);
    return row;
}

void ModeDetail::setModeId(const QUuid& id)
{
    if (id == m_edit.id())
        return;
    // Replacing the value is enough to redirect the sections: the functions change() gave them
    // read m_edit when called, so they write to the new mode from here on.
    m_edit = ModeEdit(m_store, id);
    refresh();
}

void ModeDetail::refresh()
{
    const std::optional<Mode> mode = m_edit.mode();
    // With the mode gone, the sections keep what they last showed.
    if (!mode)
        return;
    for (const auto& refresher : std::as_const(m_refreshers))
        refresher(*mode);
    section(Section::displaySetups)->setVisible(!mode->layoutTemplate);
}

void ModeDetail::updateLayout()
{
    m_store.updateLayout(m_edit.id());
}

void ModeDetail::confirmDelete()
{
    const std::optional<Mode> mode = m_edit.mode();
    if (!mode)
        return;
    // What the steps after the question use, as copies: the question runs an event loop, and
    // clearing the selection takes this editor off the page.
    const QUuid id = mode->id;
    // These refer to the store and the state themselves, not to the editor's members, so they stay
    // valid without the editor.
    ModeStore& store = m_store;
    SettingsState& state = m_state;
    const auto confirm = m_hooks.confirm ? m_hooks.confirm : askDestructive;
    const bool chosen = confirm(localized(QStringLiteral("Delete “%@”?"), mode->name),
                                localized(QStringLiteral("This can't be undone.")), localized(QStringLiteral("Delete")));
    if (!chosen)
        return;
    // The selection goes first, so that the page never shows an editor of a mode that is gone.
    state.setSelection(std::nullopt);
    store.deleteMode(id);
}

void ModeDetail::updateIcons()
{
    const qreal ratio = devicePixelRatioF();
    m_update->setIcon(QIcon(SymbolIcons::picture(QStringLiteral("arrow.triangle.2.circlepath"), iconSize,
                                                 palette().color(QPalette::ButtonText), ratio)));
    // Delete's label and icon in red, as the look reads it on a button.
    const QColor red = Brand::destructive(palette());
    // Starting from the button's own palette changes the text colour alone.
    QPalette label = m_delete->palette();
    label.setColor(QPalette::ButtonText, red);
    m_delete->setPalette(label);
    m_delete->setIcon(QIcon(SymbolIcons::picture(QStringLiteral("trash"), iconSize, red, ratio)));
}

void ModeDetail::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The pictures are drawn in fixed colours, so a new palette needs new ones. The palette that
    // updateIcons() sets belongs to the Delete button, so its change event goes there and does not
    // lead back here.
    if (event->type() == QEvent::PaletteChange)
        updateIcons();
}
