#pragma once

#include <QLocale>

#include <memory>

class QTranslator;

// Installs the program's string table for the user's language while it lives. Quorvant
// speaks English (its keys) and Indonesian; the first of the locale's preferred languages
// that is one of these two decides. Needs the application object.
class Translations {
public:
    // `locale` defaults to the system's (LANGUAGE, LC_MESSAGES, LANG).
    explicit Translations(const QLocale& locale = QLocale::system());
    ~Translations();

    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // Whether a translation is in force (false for English).
    bool isInstalled() const { return m_translator != nullptr; }

private:
    std::unique_ptr<QTranslator> m_translator;
    // English's own plural forms, in force whenever no translation is.
    std::unique_ptr<QTranslator> m_englishPlurals;
};
