#include "shell/Translations.h"

#include <QCoreApplication>
#include <QTranslator>

namespace {

// The compiled Indonesian table, embedded by the build.
const QString indonesianTable = QStringLiteral(":/i18n/quorvant_id.qm");

} // namespace

Translations::Translations(const QLocale& locale)
{
    // Walk the user's languages in order of preference: English needs no table, and a
    // language we have no table for lets the next one decide.
    for (const QString& name : locale.uiLanguages()) {
        const QLocale::Language language = QLocale(name).language();
        if (language == QLocale::English)
            return;
        if (language != QLocale::Indonesian)
            continue;
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(indonesianTable) && QCoreApplication::installTranslator(translator.get()))
            m_translator = std::move(translator);
        return;
    }
}

Translations::~Translations()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}
