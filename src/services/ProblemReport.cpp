#include "services/ProblemReport.h"

#include "core/Localized.h"
#include "core/PreferenceKeys.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"

#include <utility>

namespace {

constexpr qint64 failureWindowMs = 120 * 1000;
constexpr qint64 offerIntervalMs = 86'400LL * 1000;
constexpr qsizetype failuresToOffer = 3;

} // namespace

ProblemReport::ProblemReport(Clock& clock, Preferences& preferences)
    : m_clock(clock)
    , m_preferences(preferences)
{
}

void ProblemReport::setReportOpener(ReportOpener opener)
{
    m_opener = std::move(opener);
}

void ProblemReport::shortcutFailed(const QString& what)
{
    const QDateTime now = m_clock.now();
    // A failure exactly 120 seconds old no longer counts.
    m_failures.removeIf([&now](const QDateTime& at) { return at.msecsTo(now) >= failureWindowMs; });
    m_failures.append(now);
    if (m_failures.size() < failuresToOffer)
        return;
    // Emptied also when the offer is held back, so every third failure starts over.
    m_failures.clear();

    // A date in the future (the clock was set back) holds the offer back as well.
    const std::optional<QDateTime> offeredAt = PreferenceKeys::reportOfferedAt.read(m_preferences);
    if (offeredAt && offeredAt->msecsTo(now) < offerIntervalMs)
        return;
    // With no window to show it, nothing is offered, so nothing holds the next offer back.
    if (!m_opener)
        return;
    PreferenceKeys::reportOfferedAt.write(m_preferences, now);

    const QString note = localized(QStringLiteral("Shortcuts didn't work several times in a row (%@)."), what);
    m_opener(localized(QStringLiteral("Report a problem")), note);
}
