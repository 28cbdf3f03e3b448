/*
 * Builds the welcome guide once and then keeps it current through refresh(), which reads access,
 * modes, shortcut use and refused keys and derives the three steps and the footer label from them.
 * Signals from the access watcher and the mode store trigger it again. Button clicks go out
 * through the callbacks in m_actions, and their effects come back only by way of those signals.
 */
#include "ui/OnboardingView.h"

#include "core/Localized.h"
#include "modes/ModeStore.h"
#include "shell/AccessWatcher.h"
#include "shell/HotKeyId.h"
#include "ui/Brand.h"
#include "ui/Callout.h"
#include "ui/SymbolImage.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int iconSize = 56;

} // namespace

// An empty modifier source is replaced here, so text() and notWorking() can call m_modifier
// unchecked. The closing refresh() needs the steps, the explanation and the footer button to exist
// already.
OnboardingView::OnboardingView(AccessWatcher& access, ModeStore& store, Actions actions, ModifierSource modifier,
                               KeyHint::RefusedKeys refusedKeys, QWidget* parent)
    : QDialog(parent)
    , m_access(access)
    , m_store(store)
    , m_actions(std::move(actions))
    , m_modifier(modifier ? std::move(modifier) : ModifierSource([] { return ShortcutModifier::current(); }))
    , m_refusedKeys(std::move(refusedKeys))
{
    setSizeGripEnabled(false);
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(18);

    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    header->addWidget(Widgets::applicationIcon(iconSize), 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(Widgets::plainLabel(text(QStringLiteral("Welcome to Quorvant")), Brand::font(17, QFont::Bold)));
    titles->addWidget(Widgets::plainLabel(text(QStringLiteral("Three quick steps and your desk sets itself up.")),
                                          Brand::body(), {.secondary = true, .wraps = true}));
    header->addLayout(titles, 1);
    header->setAlignment(titles, Qt::AlignVCenter);
    column->addLayout(header);

    // The rows start with blank steps that refresh() fills. The explanation is added straight
    // after the first row so that it opens between steps 1 and 2.
    for (int i = 0; i < 3; ++i) {
        m_steps[i] = new StepRow(StepRow::Step{}, this);
        column->addWidget(m_steps[i]);
        if (i == 0) {
            m_explanation = new Callout(explanationText(), QStringLiteral("info.circle.fill"), Brand::purple(), this);
            m_explanation->hide();
            column->addWidget(m_explanation);
        }
    }

    column->addWidget(Widgets::divider(this));

    auto* footer = new QHBoxLayout;
    footer->setSpacing(6);
    footer->addWidget(new SymbolImage(QStringLiteral("menubar.arrow.up.rectangle"), 10, std::nullopt, this), 0,
                      Qt::AlignVCenter);
    footer->addWidget(Widgets::plainLabel(text(QStringLiteral("Quorvant lives in the panel's tray.")), Brand::caption(),
                                          {.secondary = true}),
                      0, Qt::AlignVCenter);
    footer->addStretch(1);
    m_footer = new QPushButton(this);
    // A dialog clicks its default button on Return, which is how that key reaches finish().
    m_footer->setAutoDefault(false);
    m_footer->setDefault(true);
    footer->addWidget(m_footer, 0, Qt::AlignVCenter);
    column->addLayout(footer);

    connect(m_footer, &QPushButton::clicked, this, &OnboardingView::finish);
    connect(&m_access, &AccessWatcher::trustedChanged, this, &OnboardingView::refresh);
    connect(&m_store, &ModeStore::modesChanged, this, &OnboardingView::refresh);
    connect(&m_store, &ModeStore::usedShortcutChanged, this, &OnboardingView::refresh);
    refresh();
}

// Numbers 1 to 3 map to indexes 0 to 2; others, such as 0 or 4, give null.
StepRow* OnboardingView::step(int number) const
{
    return number >= 1 && number <= 3 ? m_steps[number - 1] : nullptr;
}

QString OnboardingView::explanationText()
{
    return localized(QStringLiteral(
        "Quorvant arranges windows through your window manager. That works in an X11 session whose window manager "
        "supports EWMH, as most do. Under Wayland, or with no window manager running, windows can't be moved: choose "
        "an X11 (Xorg) session at the login screen, then restart Quorvant."));
}

// The modifier is asked for on each call, so the steps show a changed one at the next refresh().
QString OnboardingView::text(const QString& key) const
{
    return localizedWith(key, {}, m_modifier());
}

// With ⌃⌥ in force and the key S, the argument handed over for the placeholder is ⌃⌥S.
QString OnboardingView::notWorking(const QString& key) const
{
    const ShortcutModifier modifier = m_modifier();
    return localizedWith(QStringLiteral("%@ doesn't work on this desktop. Pick other shortcut keys in Settings."),
                         {modifier.glyphs() + key}, modifier);
}

// Each step is rebuilt whole from the present state, never patched, so a button or note from an
// earlier state cannot linger. Calling it again without a change gives the same steps.
void OnboardingView::refresh()
{
    const bool trusted = m_access.trusted();
    const bool hasModes = !m_store.modes().isEmpty();
    const bool usedShortcut = m_store.usedShortcut();
    const QSet<int> refused = KeyHint::refused(m_refusedKeys);

    StepRow::Step access{1,
                         trusted,
                         text(QStringLiteral("Allow window control access")),
                         text(QStringLiteral("Your desktop must give its OK before any app can move windows. Quorvant "
                                             "only reads and sets window positions.")),
                         std::nullopt,
                         {},
                         std::nullopt,
                         std::nullopt,
                         {}};
    // A finished step 1 keeps no buttons and no help. The first button only reveals the note,
    // which is hidden again below once access is there.
    if (!trusted) {
        access.actionTitle = text(QStringLiteral("Show how to allow it"));
        access.action = [this] { m_explanation->show(); };
        access.help = text(QStringLiteral(
            "Already switched on? Restart your window manager, or log out and back in, then restart Quorvant."));
        access.secondaryTitle = text(QStringLiteral("Restart Quorvant"));
        // The callback is tested at the click because calling an empty std::function throws.
        access.secondaryAction = [this] {
            if (m_actions.relaunch)
                m_actions.relaunch();
        };
    }
    m_steps[0]->setStep(access);
    // The explanation is about the missing access; once granted it has nothing left to say.
    if (trusted)
        m_explanation->hide();

    StepRow::Step save{2,
                       hasModes,
                       text(QStringLiteral("Save your first mode")),
                       text(QStringLiteral("Arrange your windows for one task, then press ⌃⌥S or click the tray icon.")),
                       std::nullopt,
                       {},
                       std::nullopt,
                       std::nullopt,
                       {}};
    // Only an open step carries the warning; once a mode exists, the refused key no longer holds
    // up the guide. The letter passed must be the key behind the tested hot-key id.
    if (!hasModes && refused.contains(raw(HotKeyId::save)))
        save.help = notWorking(QStringLiteral("S"));
    // The button needs access as well: with neither access nor modes, step 2 stays open but offers
    // no button.
    if (trusted && !hasModes) {
        save.actionTitle = text(QStringLiteral("Save now"));
        save.action = [this] {
            if (m_actions.saveNewMode)
                m_actions.saveNewMode();
        };
    }
    m_steps[1]->setStep(save);

    StepRow::Step tryIt{3,
                        usedShortcut,
                        text(QStringLiteral("Try a shortcut")),
                        text(QStringLiteral("Move a few windows around, then press ⌃⌥1 to bring your mode back.")),
                        std::nullopt,
                        {},
                        std::nullopt,
                        std::nullopt,
                        {}};
    // The same rule as for saving, here for the key 1 and the first mode's hot-key id.
    if (!usedShortcut && refused.contains(raw(HotKeyId::firstMode)))
        tryIt.help = notWorking(QStringLiteral("1"));
    m_steps[2]->setStep(tryIt);

    // The label follows step 3 alone: a used shortcut gives "Done" even while step 1 or 2 is open.
    m_footer->setText(usedShortcut ? text(QStringLiteral("Done")) : text(QStringLiteral("Skip for now")));
}

// The dialog does not hide itself here; closing the guide is left to the callback.
void OnboardingView::finish()
{
    if (m_actions.finish)
        m_actions.finish();
}

// QDialog::accept() is deliberately not called: it would hide the view inside its host and emit
// accepted().
void OnboardingView::accept()
{
    finish();
}

// QDialog turns Escape into reject(), whose default would hide the dialog; the empty body keeps it
// open.
void OnboardingView::reject() {}
