#include "settings/ModeBasicsSection.h"

#include "core/Characters.h"
#include "core/Localized.h"
#include "modes/LayoutTemplate.h"
#include "settings/FormGroup.h"
#include "settings/FormSwitch.h"
#include "ui/Brand.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Wide enough for a name, and narrow enough to leave a title such as "Icon (one emoji)" its
// one line in the editor beside the mode list.
constexpr int fieldWidth = 150;

QWidget* titled(const QString& title, QWidget* control)
{
    return FormGroup::labelledRow(Widgets::plainLabel(title, Brand::body(), {.wraps = true}), control);
}

// Shows `text` in `field` from its start, as a field the program fills: setText() leaves the
// cursor at the end, which scrolls a long text to its end and cuts its first letters.
void fill(QLineEdit* field, const QString& text)
{
    field->setText(text);
    field->setCursorPosition(0);
}

} // namespace

ModeBasicsSection::ModeBasicsSection(SectionChange change, QWidget* parent)
    : QWidget(parent)
    , m_change(std::move(change))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* group = new FormGroup;
    layout->addWidget(group);

    m_name = new QLineEdit;
    m_name->setMinimumWidth(fieldWidth);
    group->addRow(titled(localized(QStringLiteral("Name")), m_name));

    m_icon = new QLineEdit;
    m_icon->setPlaceholderText(QStringLiteral("💻"));
    m_icon->setMinimumWidth(fieldWidth);
    group->addRow(titled(localized(QStringLiteral("Icon (one emoji)")), m_icon));

    m_layout = new QComboBox;
    Widgets::ignoreWheelUnlessFocused(m_layout);
    m_layout->addItem(localized(QStringLiteral("As arranged")));
    for (const LayoutTemplate layoutTemplate : LayoutTemplates::all())
        m_layout->addItem(LayoutTemplates::title(layoutTemplate));
    group->addRow(titled(localized(QStringLiteral("Layout")), m_layout));

    m_hideOthers = new FormSwitch;
    group->addRow(titled(localized(QStringLiteral("Hide other apps when this mode is on")), m_hideOthers));
    m_launch = new FormSwitch;
    group->addRow(titled(localized(QStringLiteral("Open apps that aren't running")), m_launch));

    // Only what the user does is written back; refresh() sets the controls without these signals.
    connect(m_name, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_change([&text](Mode& mode) { mode.name = text; }); });
    connect(m_icon, &QLineEdit::textEdited, this, [this](const QString& text) {
        const std::optional<QString> symbol = symbolFrom(text);
        m_change([&symbol](Mode& mode) { mode.symbol = symbol; });
    });
    connect(m_layout, &QComboBox::activated, this, [this](int index) {
        const QList<LayoutTemplate> all = LayoutTemplates::all();
        if (index < 0 || index > all.size())
            return;
        const std::optional<LayoutTemplate> chosen =
            index == 0 ? std::nullopt : std::optional<LayoutTemplate>(all.at(index - 1));
        m_change([&chosen](Mode& mode) { mode.layoutTemplate = chosen; });
    });
    connect(m_hideOthers, &FormSwitch::clicked, this,
            [this](bool on) { m_change([on](Mode& mode) { mode.hideOtherApps = on; }); });
    connect(m_launch, &FormSwitch::clicked, this,
            [this](bool on) { m_change([on](Mode& mode) { mode.launchMissingApps = on; }); });
}

std::optional<QString> ModeBasicsSection::symbolFrom(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    return Characters::trailing(text, 1);
}

void ModeBasicsSection::refresh(const Mode& mode)
{
    // A field is set only when it shows something else, so that the one being typed in keeps
    // its cursor and selection.
    if (m_name->text() != mode.name)
        fill(m_name, mode.name);
    const QString symbol = mode.symbol.value_or(QString());
    if (m_icon->text() != symbol)
        fill(m_icon, symbol);
    const int index = mode.layoutTemplate ? int(LayoutTemplates::all().indexOf(*mode.layoutTemplate)) + 1 : 0;
    if (m_layout->currentIndex() != index)
        m_layout->setCurrentIndex(index);
    m_hideOthers->setChecked(mode.hideOtherApps);
    m_launch->setChecked(mode.launchMissingApps);
}
