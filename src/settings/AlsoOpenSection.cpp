#include "settings/AlsoOpenSection.h"

#include "core/Dialogs.h"
#include "core/Localized.h"
#include "modes/ModeExtras.h"
#include "settings/ExtrasForm.h"
#include "settings/FormGroup.h"
#include "settings/SectionListRow.h"
#include "ui/Brand.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace {

bool isBlankOrTab(QChar c)
{
    return c == QLatin1Char('\t') || (c.isSpace() && c.category() == QChar::Separator_Space);
}

} // namespace

AlsoOpenSection::AlsoOpenSection(ExtrasForm& form, Dialogs& dialogs, SectionChange change, QWidget* parent)
    : ModeSection(std::move(change), parent)
    , m_form(form)
    , m_dialogs(dialogs)
    , m_field(new QLineEdit)
    , m_add(pushButton(localized(QStringLiteral("Add"))))
    , m_choose(pushButton(localized(QStringLiteral("Choose file…"))))
    , m_error(Widgets::plainLabel(QString(), Brand::caption(), {.wraps = true}))
    , m_shortcut(new QComboBox)
{
    Widgets::ignoreWheelUnlessFocused(m_shortcut);
    // The link row: the field with its buttons, and the message under the field.
    auto* linkRow = new QWidget;
    auto* grid = new QGridLayout(linkRow);
    grid->setContentsMargins(FormGroup::rowPadding, 8, FormGroup::rowPadding, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    QLabel* title = Widgets::plainLabel(localized(QStringLiteral("Link")), Brand::body());
    title->setBuddy(m_field);
    grid->addWidget(title, 0, 0, Qt::AlignVCenter);
    // The prompt is looked up without the modifier glyphs, as prompts are.
    m_field->setPlaceholderText(localizedWith(QStringLiteral("https://…"), {}, ShortcutModifier::ctrlOpt));
    m_field->setAccessibleName(title->text());
    // The field takes the row's whole width; its buttons go under it, at its right end, as the
    // editor beside the mode list leaves too little room for all three on one line.
    grid->addWidget(m_field, 0, 1, 1, 3);
    grid->addWidget(m_add, 2, 2);
    grid->addWidget(m_choose, 2, 3);
    grid->setColumnStretch(1, 1);
    colourError();
    m_error->hide();
    grid->addWidget(m_error, 1, 1, 1, 3);
    group()->addRow(linkRow);

    m_shortcut->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    group()->addRow(labelledRow(localized(QStringLiteral("Run a shortcut")), m_shortcut));
    addCaption(localized(QStringLiteral("Opened when you switch to this mode. Shortcuts come from the Shortcuts folder: "
                                        "use one to turn on do not disturb, play music, and more.")));

    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) { m_form.setNewItem(text); });
    // Return adds also from an empty field, which then shows why nothing was added.
    connect(m_field, &QLineEdit::returnPressed, this, &AlsoOpenSection::addLink);
    connect(m_add, &QPushButton::clicked, this, &AlsoOpenSection::addLink);
    connect(m_choose, &QPushButton::clicked, this, &AlsoOpenSection::chooseFiles);
    connect(m_shortcut, &QComboBox::activated, this, [this](int index) {
        const QString name = m_shortcut->itemData(index).toString();
        write([name](Mode& mode) {
            // No shortcut is no field at all, never an empty name.
            if (name.isEmpty())
                mode.shortcutName.reset();
            else
                mode.shortcutName = name;
        });
    });
    connect(&m_form, &ExtrasForm::changed, this, &AlsoOpenSection::showForm);
    showForm();
}

void AlsoOpenSection::addItems(Mode& mode, const QStringList& items)
{
    QStringList list = mode.openItems.value_or(QStringList{});
    for (const QString& item : items) {
        if (list.contains(item) || list.size() >= itemLimit)
            continue;
        list.append(item);
    }
    mode.openItems = list;
}

QStringList AlsoOpenSection::shortcutChoices(const Mode& mode, const QStringList& listed)
{
    if (mode.shortcutName && !listed.contains(*mode.shortcutName))
        return QStringList{*mode.shortcutName} + listed;
    return listed;
}

bool AlsoOpenSection::isBlank(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), isBlankOrTab);
}

void AlsoOpenSection::addLink()
{
    const std::optional<QString> item = ModeExtras::normalized(m_form.newItem());
    if (!item) {
        m_form.setError(localized(QStringLiteral("That isn't a web link or an existing file.")));
        return;
    }
    m_form.setError(std::nullopt);
    const QString accepted = *item;
    write([accepted](Mode& mode) { addItems(mode, {accepted}); });
    // Emptied also when the item was listed already or the list is full.
    m_form.setNewItem(QString());
}

void AlsoOpenSection::chooseFiles()
{
    const QPointer<AlsoOpenSection> self(this);
    const QStringList chosen = m_dialogs.openFilesAndFolders();
    // The dialog runs its own event loop, in which the editor may have gone.
    if (!self || chosen.isEmpty())
        return;
    write([chosen](Mode& mode) { addItems(mode, chosen); });
}

void AlsoOpenSection::changeEvent(QEvent* event)
{
    ModeSection::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        colourError();
}

void AlsoOpenSection::colourError()
{
    // The look's red, which reads on the card in either look.
    QPalette red = m_error->palette();
    red.setColor(QPalette::WindowText, Brand::destructive(palette()));
    m_error->setPalette(red);
}

void AlsoOpenSection::refresh(const Mode& mode)
{
    setShownMode(mode);
    const QStringList items = mode.openItems.value_or(QStringList{});
    showListRows(m_rows, items.size(), [this](const QString& text) {
        write([text](Mode& edited) {
            if (edited.openItems)
                edited.openItems->removeAll(text);
        });
    });
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString& item = items.at(i);
        const QString symbol = ModeExtras::webURL(item) ? QStringLiteral("link") : QStringLiteral("doc");
        m_rows[i]->showEntry(item, symbol, ModeExtras::title(item), item);
    }
    showForm();
}

void AlsoOpenSection::showForm()
{
    // Set only when it differs, so typing keeps its cursor.
    if (m_field->text() != m_form.newItem())
        m_field->setText(m_form.newItem());
    m_add->setEnabled(!isBlank(m_form.newItem()));
    m_error->setText(m_form.error().value_or(QString()));
    m_error->setVisible(m_form.error().has_value());

    const QStringList choices = shortcutChoices(shownMode(), m_form.shortcuts());
    const QSignalBlocker blocker(m_shortcut);
    QStringList shown;
    for (int i = 1; i < m_shortcut->count(); ++i)
        shown.append(m_shortcut->itemData(i).toString());
    if (m_shortcut->count() == 0 || shown != choices) {
        m_shortcut->clear();
        m_shortcut->addItem(localized(QStringLiteral("No shortcut")), QString());
        for (const QString& name : choices)
            m_shortcut->addItem(name, name);
    }
    const int selected = shownMode().shortcutName ? m_shortcut->findData(*shownMode().shortcutName) : 0;
    m_shortcut->setCurrentIndex(qMax(0, selected));
}

QString AlsoOpenSection::shownError() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}
