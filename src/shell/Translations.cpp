#include "shell/Translations.h"

#include <QCoreApplication>
#include <QTranslator>

namespace {

// The compiled tables, embedded by the build. English needs a table only for the plural
// forms of its texts that count ("1 window", "2 windows").
const QString indonesianTable = QStringLiteral(":/i18n/quorvant_id.qm");
const QString englishTable = QStringLiteral(":/i18n/quorvant_en.qm");

std::unique_ptr<QTranslator> installed(const QString& table)
{
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(table) && QCoreApplication::installTranslator(translator.get()))
        return translator;
    return nullptr;
}

} // namespace

Translations::Translations(const QLocale& locale)
{
    // Walk the user's languages in order of preference: a language we have no table for
    // lets the next one decide, and English is spoken when none of them is ours.
    for (const QString& name : locale.uiLanguages()) {
        const QLocale::Language language = QLocale(name).language();
        if (language == QLocale::Indonesian) {
            m_translator = installed(indonesianTable);
            if (m_translator)
                return;
            break;
        }
        if (language == QLocale::English)
            break;
    }
    m_englishPlurals = installed(englishTable);
}

Translations::~Translations()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
    if (m_englishPlurals)
        QCoreApplication::removeTranslator(m_englishPlurals.get());
}
