#include "settings/SettingsView.h"

#include "core/Localized.h"
#include "settings/SettingsState.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStackedWidget>

#include <array>

namespace {

constexpr std::array<SettingsTab, 4> tabs{SettingsTab::general, SettingsTab::modes, SettingsTab::time,
                                          SettingsTab::about};

int indexOf(SettingsTab tab)
{
    for (size_t i = 0; i < tabs.size(); ++i) {
        if (tabs[i] == tab)
            return int(i);
    }
    return 0;
}

} // namespace

SettingsView::SettingsView(SettingsState& state, std::optional<TimePage::Sources> time)
    : m_state(state)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_sidebar = new QListWidget(this);
    m_sidebar->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sidebar->setFixedWidth(180);
    m_pages = new QStackedWidget(this);
    for (const SettingsTab tab : tabs) {
        m_sidebar->addItem(title(tab)); // a QListWidgetItem shows plain text
        m_pages->addWidget(tab == SettingsTab::time && time ? new TimePage(*time) : new QWidget(m_pages));
    }
    layout->addWidget(m_sidebar);
    layout->addWidget(m_pages, 1);
    setMinimumSize(640, 420);

    showPage(m_state.tab());
    connect(m_sidebar, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < int(tabs.size()))
            m_state.setTab(tabs[size_t(row)]);
    });
    connect(&m_state, &SettingsState::tabChanged, this, [this](SettingsTab tab) { showPage(tab); });
}

QString SettingsView::title(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return localized(QStringLiteral("General"));
    case SettingsTab::modes:
        return localized(QStringLiteral("Modes"));
    case SettingsTab::time:
        return localized(QStringLiteral("Time"));
    case SettingsTab::about:
        return localized(QStringLiteral("About"));
    }
    return QString();
}

SettingsTab SettingsView::shownTab() const
{
    const int index = m_pages->currentIndex();
    return index >= 0 && index < int(tabs.size()) ? tabs[size_t(index)] : m_state.tab();
}

void SettingsView::showPage(SettingsTab tab)
{
    const int index = indexOf(tab);
    const QSignalBlocker blocker(m_sidebar);
    m_sidebar->setCurrentRow(index);
    m_pages->setCurrentIndex(index);
}
